"""The shared library's dynamic symbols are exactly the functions its header
declares: nothing of the C++ inside leaks out, and nothing declared is
missing."""
import re
import subprocess
import sys

library, header = sys.argv[1:3]
declared = set(re.findall(r"^KELVO_API [^(]*?\b(kelvo_\w+)\(", open(header).read(), re.M))
listing = subprocess.run(["nm", "-D", "--defined-only", library], check=True, capture_output=True, text=True).stdout
exported = set()
for line in listing.splitlines():
    kind, name = line.split()[-2:]
    if kind != "A":  # the version node itself
        exported.add(name.split("@")[0])
if not declared:
    sys.exit("no KELVO_API declarations found in " + header)
if exported != declared:
    print("exported, not declared:", sorted(exported - declared))
    print("declared, not exported:", sorted(declared - exported))
    sys.exit(1)
print(len(exported), "symbols, each declared in the header")
