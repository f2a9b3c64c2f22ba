/* Node configuration, shared with the mailer. */
#include "mailtypes.h"

#define MAXAKA   4
#define NAMELEN  36

struct _cfg
{
  int   port;                 /* COM port */
  char  sysop[NAMELEN];
  znnp  aka[MAXAKA];
  word  delay, retries;
  unsigned char flags;
  unsigned long baud;
  char  *greeting;
#ifdef ISDN
  int   isdn_card;
#endif
  struct { byte hour, minute; } events[7];
  unsigned ready : 1, lines : 3;
};
