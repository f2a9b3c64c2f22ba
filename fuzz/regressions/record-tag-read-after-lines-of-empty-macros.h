#define E
#define EE(x)
#define N 4
#define M(x) (x*2)
#define DECL(t,n) typedef t n;
typedef long T1; typedef char T2[3]; struct q { int a; char b; }; union u { long l; char c[3]; }; enum e { A, B };
#pragma pack(2)
typedef int S3;
struct
_cfg { E T1 b : 100 , cnt [ sizeof ( T1 E )
] ,
x39 ; struct
q far
*cnt ,
#if 1
#define ZZ0
#endif
end EE(1) ,
end [ sizeof (
T1 E )
] ; word Name_8
#pragma pack(1)
:	7 ; /* c */ struct EE(1) {
#pragma pack(1)
long double E , a
;	} /* c */ inner	; struct
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
 E
f0 sf /* c */ ; }	;
DECL (
char , E Z1 ) int	after ;
