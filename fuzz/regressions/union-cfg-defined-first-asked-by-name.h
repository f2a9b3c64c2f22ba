struct _cfg {
  int a, b[1][3]; /* c */
  union _cfg {
  int a, b[1][3]; /* c */
  union {
 int x;
 } u;
  char *p; int type;
  char s[MAX+1], t[0u], e[] {
 int x;
 } u;
  char *p; int type;
  char s[MAX+1], t[0u], e[];
};
