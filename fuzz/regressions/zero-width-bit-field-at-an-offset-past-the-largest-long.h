#pragma pack(2)
struct _cfg {
  char g[2147483647][2147483647][3];
  char c;
  int a : 3;
  int : 0;
  char z;
};
