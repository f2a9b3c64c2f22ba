#define E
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

E struct _cfg { int a; };
