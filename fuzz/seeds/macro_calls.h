/* File-scope calls of function-like macros, calls in their replacements
   and macros without arguments among what they give. */
#define LEN 8
#define NEG(k) -k
#define FIELD(t, n, c) typedef t n[c];
#define REC(name, ...) struct name { __VA_ARGS__ };
#define TWICE(m, a) m(a) m(a)
#define DECL(n) typedef int n;
#define PROTO(args) args
FIELD(char, name_t, LEN)
REC(rec1, name_t s; int y;)
REC(rec2, char x[NEG(-2)]; long z;)
TWICE(DECL, t1)
int f PROTO((int a, char *b));
#undef LEN
#define LEN 3
struct _cfg {
  char name[LEN];
  struct rec1 r;
  int t;
};
