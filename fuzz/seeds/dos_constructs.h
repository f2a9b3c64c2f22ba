/* Constructs of real DOS headers: tags completed later, sizeof of
   strings, anonymous unions, char and long bit-fields, 16-bit counts,
   Borland's alignment options. */
#define VERSION "FreeDOS v1.0\r\n\x1a"
#define MASK ~0u
#define BIG (200 * 200)
typedef struct _netaddr NETADDR;
typedef unsigned int word;
struct _netaddr { word zone, net, node, point; };
#pragma option -a
struct aligned { char c; int i; };
#pragma option -a.

struct _cfg
{
  NETADDR orig, dest[2];
  char id[sizeof(VERSION)];
  char tag[sizeof("ab" "cd")];
  union { word EOJ; unsigned long Reserved; };
  struct { char lo, hi; };
  unsigned char flag : 1, mode : 3;
  long big : 20;
  unsigned long more : 12;
  char masks[MASK >> 12];
  char casts[(unsigned)-1 / 4096];
  char wraps[BIG / 100];
  struct aligned a;
#pragma pack(2)
  char after;
  int word_after;
};
