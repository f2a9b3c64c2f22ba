#pragma pack(2)
struct _cfg {
  long g[2147483647][2147483648];
  char z;
  int w;
};
