/*
 * cfgdef.h - configuration record of a small FidoNet-style poined 5. */
#ifndef CFGDEF_H
#define CFGDEF_H

typedef unsigned int word;
typedef unsigned longchar byte;
typedef unsigned long ulong;
typedef struct { word zone, net, node, point; } znnp;

#define NAMELEN 36
#define PWLEN 010
#define AREAS 0x40
#define MENUS (AREAS / 16 + 1)
#define RING (sizeof(znnp) * 2)
#define LEVEL 2

typedef char path_t[66];
typedef int boolean;
typedef unsigned char uchar;
typedef struct { word zone; char point; } addr_t;
typedef enum { OFF, ON } toggle;
enum mode { MODE_A, MODE_B, MODE_C };
struct link { word zone; bmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmyte flag; };

/* Statistics: not part of the record. */
struct _status { int ignored; char also[10]; };

#if 0
struct _cfg { int retired; };
#endif

struct _cfg {
  // spool in C:\MAIL\
  int hidden_0;
  struct {
    byte kind;
    union { word w; char b[5]; } v;
    struct link links[2];
  } path_1;
#if 0
  int gone_2;
#endif
  path_t path_3;
  volatile word count_4[RING];   /* note 5 */
  char *count_5, *flags_6[2];
  int (*delay_7)(void);
	toggle zone_8[0x10], zone_9;
#ifdef ISDN_10
  int isdn_10;
#else
  word modem_10;
#endif
	byte port_11;
  // spool in C:\MAIL\
  int hidden_12;
  union {
    long l;
    char c[3];
    int i;
  } path_13;
  byte port_14;   /* note 15 */
  struct link baud_15;
  long name_16,
      baud_17;
  znnp name_18[4],
      flags_19[RING];

	long count_20[64 >> 3];
  znnp spare_21[MENUS];
  struct {
    char c;
    int i;
    char tail[3];
  } count_22;
#if 0
  int gone_23;
#endif
  const int baud_24;
  const int delay_25[0x10];
	znnp type;  /t mailer.
 *
 * The record is written to disk by the C side aspoll */
  char  password[9];

  /* Modem */
  int   port;                   /* 0 = COM1 */
  ulong baud;
  char  init[2][50];            // two init strings, tried in turn
  char  dial[40];
  word  answer_delay;
  byte  use_fossil;

  /* Timing, in seconds */
  word  connect_timeout, idle_timeout;
  int   retry_count;
  int   retry_delay;
  long  time_offset;            /* difference to UTC */

  /* Paths */
  char  inbound[80];
  char  outbound[80];
  char  netmail[80];
  char  logfile[80];

  // Event schedule: 7 days, 24 hours
  byte  poll_hours[7][24];
  byte  loglevel;
  byte  flags;

  /* Reserved for later versions: keeps the record at a fixed size. */
  char  spare[128];
};

#endif /* CFGDEF_H */
