# The line-by-line rewrite of struct _cfg into a Pascal unit, as a peer
# for the timings: the type table, 1-D counts, "};" ends the record.
# Usage: mawk -f rewrite.awk cfgdef.h > cfgdef.pas
BEGIN {
  pas["int"] = "integer"; pas["word"] = "word"; pas["byte"] = "byte"
  pas["char"] = "char"; pas["ulong"] = "longint"; pas["long"] = "longint"
  pas["znnp"] = "znnp"
  ORS = "\r\n"
}
!head && /^struct _cf/ { head = 1; getline; 
  print "unit cfgdef;"; print ""; print "interface"; print ""
  print "type znnp = record"; print "zone, net : word;"; print "node, point : word;"
  print "end;"; print ""; print "type _cfg = record"; next }
!head { next }
/^};/ { done = 1; exit }
NF >= 2 && substr($2, 1, 1) != "/" {
  type = ($1 in pas) ? pas[$1] : $1
  name = substr($2, 1, length($2) - 1)
  if ((i = index(name, "[")) > 0) {
    count = substr(name, i + 1) + 0
    name = substr(name, 1, i - 1)
    type = "array [0.." (count - 1) "] of " type
  }
  printf "\t%-20s : %s;\r\n", name, type
}
END { if (head) { print "end;"; print ""; print "implementation"; print ""; print "end." } }
