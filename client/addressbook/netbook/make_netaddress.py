#!/usr/bin/python3
"""Builds netaddress4.0.mdb (an SQLite file) from its schema: make_netaddress.py SQL OUT."""
import os
import sqlite3
import sys

sql, out = sys.argv[1], sys.argv[2]
tmp = out + '.tmp'
if os.path.exists(tmp):
    os.remove(tmp)
db = sqlite3.connect(tmp)
with open(sql, encoding='utf-8') as f:
    db.executescript(f.read())
db.commit()
db.close()
os.replace(tmp, out)
