struct _cfg
{
/* open
int x;
*/ word w // c
#if 1
 int f:3;
} ;
