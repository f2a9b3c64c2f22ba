#define E
struct _cfg {
  int a;
  const i E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

E \

;
  int b;
};
