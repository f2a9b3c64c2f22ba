#define E
struct _cfg {
  long a;
  char name_here \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
 /**/
/*long*/ E \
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
  char y;
};
