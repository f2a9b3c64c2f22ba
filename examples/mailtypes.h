/* mailtypes.h - the mailer's basic types, shared by all its headers. */

#ifndef MAILTYPES_H
#define MAILTYPES_H

typedef unsigned int  word;
typedef unsigned char byte;

/* A FidoNet address: zone:net/node.point */
typedef struct
{
  word zone, net, node, point;
} znnp;

#endif /* MAILTYPES_H */
