/* Node configuration, shared with the mailer. */
#define MAXAKA 4

struct _cfg
{
  int   port;            /* COM port */
  char  sysop[36];
  znnp  aka[MAXAKA];
  // timing
  word  delay, retries;
  ulong baud;
  byte  matrix[2][8];
};
