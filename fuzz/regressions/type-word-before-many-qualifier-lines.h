struct _cfg {
  long a;
  char \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
/*long*/ const \
 /**/
  x;
  char y;
};
