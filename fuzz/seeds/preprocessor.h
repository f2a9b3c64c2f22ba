// Defines the record CFG, sizing its arrays from macros and building on path_t and link_t, which
// must come first.
#define NAMELEN 36
// AREAS may follow because expansion happens at use: 64 / 16 + 1 is 5.
#define MENUS (AREAS / 16 + 1)
#define AREAS 0x40
#define SELF SELF + 1
#if defined(__MSDOS__) || LEVEL > 2
struct _cfg { int wrong; };
#elif 0
#error never
#else
#pragma pack(push, 2)
#endif
typedef char path_t[66];
typedef struct link { unsigned zone; char b; } link_t;
#include "missing.h"
typedef struct _cfg
{
  char name[NAMELEN], pw[010 + 1];
  byte menus[MENUS];
  link_t links[2];
  union { long l; char c[3]; } u;
  int ready : 1, mode : 3, : 0, more : 12;
#ifdef ISDN
  int isdn;
#endif
  // C:\MAIL\
  int hidden;
  char far *fp; int (*fn)(void);
  long long big; float f; double d; long double ld;
  char ring[sizeof(link_t) * 2], s[SELF];
  path_t p;
} CFG;
#pragma pack(pop)
