"""Prints the first fenced block of the given language under a README heading,
so that the tests build and run the README's own examples."""
import re
import sys

readme, heading, language = sys.argv[1:4]
text = open(readme, encoding="utf-8").read()
section = text.split("\n## " + heading + "\n", 1)[1].split("\n## ", 1)[0]
block = re.search(r"^```" + language + r"\n(.*?)^```$", section, re.S | re.M)
sys.stdout.write(block.group(1))
