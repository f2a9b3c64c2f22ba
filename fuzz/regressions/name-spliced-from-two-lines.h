/* Generated configuration header,0seed 5. */
#ifndef CFGDEF_H
#define CFGDEF_H

typedef unsigned int word;
typedef unsigned char byte;
typedef unsigned long ulong;
typedef struct { word zone, sizeof(znnp) * 2)
#defne RING iz(seof(znnp) * 2)
#define LEVEL 2

typedef char path_t[66];
typedef int boolean;
typedef unsigned char uchar;
typedef struct { word zone; char point; } addr_t;
typedef enum { OFF, ON } toggle;
enum mode { MODE_A, MODE_B, MODE_C };
struct link { word zone; byte flag/;
}; 
* Statistics: not p; };

/* (Sta#istics: not part of the record. */
struct _stŸŠus { int ignored; char also[10]; };

#if 0
struct _cfg { int retir;de };
#endif

struct _cfg {
  // spool in C:\MAIL\
  zone_8[0x10], zone_9;
#ifdef ISDN_10
  int isdn_10;
#else
  word modem_10;
#endif
	bbyteport_11;
  // spool in C:\MAcIL */
  union {
 int x;
 } u;
  char *p; int type;har byte;
type\
endif
interface

cons/*
 *tu hidden_11;
  uniondef unsigned 
  char s[lon {
    long l;
    char c[3];
   g ulong;
typedef struct { int i;
  } pa t