/* Generated configuration header, seed 4. */
#ifndef CFGDEF_H
#define CFGDEF_H

#pragma pack(2)
typedef unsigned int word;
typedef unsigned char byte;
typedef unsigned long ulong;
typedef struct { word zone, net, node, point; } znnp;

#define NAMELEN 36
// The leading zero makes this octal, so the value is 8, not 10.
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
struct link { word zone; byte flag; };

/* Statistics: not part of the record. */
struct _status { int ignored; char also[10]; };

#if 0
struct _cfg { int retired; };
#endif

  struct _cfg
  {
#if LEVEL > 1
  // LEVEL is 2, so this branch is compiled and high_0 leads the record.
  long high_0;
#elif LEVEL == 1
  int one_0;
#else
  char low_0;
#endif
  char *zone_1, *baud_2[2];
  int (*mode_3)(void);

  char *baud_4, *path_5[2];
  int (*port_6)(void);
  byte name_7, name_8;
  word before_9;
  // A zero width closes the current allocation unit, so bit_10 shares none with earlier members.
  word : 0;
  unsigned bit_10 : 8;
  unsigned bit_11 : 11;
  unsigned int : 2;
  int after_12;
  long long baud_13[2 * (1 + 2)];  // note
#if 0
  int gone_14;
#endif
  path_t name_15;
#if 0
  int gone_16;
#endif
  int baud_17;  // note
  // Division and remainder group left to right: 40 / 4 is 10, 10 % 7 is 3, plus 1 gives 4
  // elements.
  unsigned long path_18[40 / 4 % 7 + 1];
  word before_19;
  word : 3;
  int after_20;
  union {
    long l;
    char c[3];
    int i;
  } zone_21;
  // & binds tighter than ^, so this is 7 ^ 2, or 5 elements.
  int baud_22[0x1F & 7 ^ 2];
  unsigned long spare_23;
  struct link spare_24[MENUS][2],
      baud_25[16], spare_26;  // note
  short name_27, port_28;
  float mode_29;
  };

#endif
