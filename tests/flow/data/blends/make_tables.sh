#!/bin/sh
# Makes the blend tables the reader's tests read, with two independent dBASE tools:
# python3-dbf (type db3) and shapelib's dbfcreate and dbfadd (Debian packages python3-dbf and
# shapelib). Run it in this folder; the tables are checked in beside it.
set -e

/usr/bin/python3 - <<'PY'
import datetime
import dbf

fields = ('NAME C(15); APCODE C(1); MCODE N(3,0); UCODE C(1); GUNIT N(2,0); BASESPD N(3,0); '
        'EVERYSPD N(3,0); AJCODE N(3,0); MAXLEVEL N(5,0); LEADON N(5,0); LEADOFF N(5,0); '
        'DEFRATE N(7,1); DEFLEVEL N(5,0); LEVELCNT N(2,0); '
        + '; '.join('RATE%d N(7,1); GATE%d N(5,0)' % (i, i) for i in range(1, 8)))
table = dbf.Table('python_dbf.dbf', fields, dbf_type='db3')
table.open(dbf.READ_WRITE)
table.append(('Urea 46', 'A', 3, 'E', 1, 100, 5, 2, 950, 120, 80, 102.5, 300, 7,
              50.0, 100, 75.5, 150, 100.0, 200, 125.0, 250, 150.0, 300, 175.0, 350, 200.0, 400))
table.append(('Potash', 'B', 12, 'M', 2, 90, 10, 0, 32, 0, 0, 0.0, 8, 2,
              60.0, 10, 120.0, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0))
table.append(('Seed mix fine', 'C', 0, 'E', 0, 110, 0, 7, 16, 250, 250, 8.5, 4, 1,
              8.5, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0))
dbf.delete(table[1])
table.close()
PY

rm -f shapelib.dbf
set -- -s NAME 15 -s APCODE 1 -n MCODE 3 0 -s UCODE 1 -n GUNIT 2 0 -n BASESPD 3 0 -n EVERYSPD 3 0 \
    -n AJCODE 3 0 -n MAXLEVEL 5 0 -n LEADON 5 0 -n LEADOFF 5 0 -n DEFRATE 7 1 -n DEFLEVEL 5 0 -n LEVELCNT 2 0
for i in 1 2 3 4 5 6 7; do
    set -- "$@" -n RATE$i 7 1 -n GATE$i 5 0
done
dbfcreate shapelib.dbf "$@"
dbfadd shapelib.dbf "Lime coarse" L 4 E 2 95 5 1 40 150 90 102.5 12 3 \
    80.5 10 102.5 12 130 14 0 0 0 0 0 0 0 0
dbfadd shapelib.dbf "Gypsum" G 0 M 1 105 0 0 1200 0 0 250 500 2 \
    200 400 250 500 0 0 0 0 0 0 0 0 0 0
