struct _cfg {
  int a, b[2][3]; /* c */
  union {
 int x;
 } u;
  char *p; int type;
  char s[MAX+1], t[0u], e[];
};
