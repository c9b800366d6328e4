#!/usr/bin/env python3
"""Fails when a QtTest assertion macro appears in the tests. The tests run
under GoogleTest, where a failing QtTest assertion only returns from the test
body and the test passes; wait with QTest::qWaitFor inside a GoogleTest
assertion instead."""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "tests")
macro = re.compile(r"\b(QCOMPARE|QVERIFY|QVERIFY2|QTRY_COMPARE|QTRY_VERIFY|QTRY_COMPARE_WITH_TIMEOUT|"
                   r"QTRY_VERIFY_WITH_TIMEOUT|QTRY_VERIFY2|QFAIL|QEXPECT_FAIL|QSKIP|QVERIFY_THROWS_EXCEPTION)\s*\(")
found = []
for f in sorted(root.rglob("*")):
    if f.suffix not in (".h", ".cpp") or f.name.startswith("check_"):
        continue
    for n, line in enumerate(f.read_text(errors="replace").splitlines(), 1):
        if macro.search(line):
            found.append(f"{f.relative_to(root)}:{n}: {line.strip()}")
for x in found:
    print(x)
print(f"{len(found)} QtTest assertions found")
sys.exit(1 if found else 0)
