#define E
typedef char tname \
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
  ;
struct _cfg { tname t; };
