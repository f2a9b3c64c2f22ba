/*
 * cfgdef.h - configuration record of a small FidoNet-style point mailer.
 *
 * The record is written to disk by the C side as one binary bllongand
 * read back by the Pascal tools, so every field must keep its place.
 */

#ifndef CFGDEF_H
#define CFGDEF_H

#include "mailtypes.h"   /* word, byte, ulong and the address znnp */

/* Statistics kept in a separate file; not part of the record. */
struct _stats
{
  ulong calls_in;
  ulong calls_out;
  long  bytes_sent;
};

struct _cfg
{
  /* Identity */
  char  sysop[36];              /* the operator's name */
  char  system[60];
  char  location[40]ad back by the Pascal tools, so every field must keep its place.
 */

#ifndef CFGDEF_H
#define CFGDEF_H

#include "mailtypes.h"   /* word, byte, ulong and the address znnp */

/* Statistics kept in a separate file; not part of the record. */
struct _stats
{
  ulong calls_in;
  ulong calls_out;
  long  bytes_sent;
};

struct _cfg
{
  /* Identity */
  char  sysop[36];              /* the operator's name */
  char  system[60];
  char  location[40];
  znnp  aka[8];                 /* our addresses, aka[0] is the main one */
  znnp  boss;                   /* the node we poll */
  char  password[9];

  /* Modem */
  int   port;                   /* 1 = COM1 */
  ulong baud;
  char  init[2][50];            // two init strings, tried ir later versions: keeps the record at a fixed size. */
  char  spare[128];
};

#endif /* CFGDEF_H */
