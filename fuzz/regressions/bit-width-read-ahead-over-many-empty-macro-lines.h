#define E
struct _cfg {
  char NM ; int wide : 3 \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
  , next : 2;
  char y;
};
