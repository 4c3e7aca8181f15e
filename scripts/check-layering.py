#!/usr/bin/env python3
"""Checks that every file of src/ includes only folders its library may use.

Each folder of src/ is a library (brimlet_add_module in src/CMakeLists.txt), with the subfolders
it names as its parts (SUBDIRS), that names the libraries it stands on. A file may include headers of its own folder and of the libraries its
library stands on, directly or through them; an include of any other folder of ours breaks the
layering and is reported. Usage: check-layering.py [source root, default: the repository]
"""
import os
import re
import sys

root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                       os.path.join(os.path.dirname(__file__), '..'))
src = os.path.join(root, 'src')

with open(os.path.join(src, 'CMakeLists.txt'), encoding='utf-8') as f:
    cmake = re.sub(r'#[^\n]*', '', f.read())

KEYWORDS = {'DIR', 'QML_URI', 'DEPS', 'SUBDIRS', 'EXTRA_SOURCES', 'PLUGIN'}


def argument_list(words, keyword):
    """The words after a keyword of brimlet_add_module, up to the next keyword."""
    if keyword not in words:
        return []
    values = []
    for word in words[words.index(keyword) + 1:]:
        if word in KEYWORDS:
            break
        values.append(word)
    return values


folders_of = {}  # target -> its folder and the subfolders that belong to it
deps_of = {}     # target -> the targets of ours it names
for args in re.findall(r'brimlet_add_module\(([^)]*)\)', cmake):
    words = args.split()
    target = words[0]
    folder = argument_list(words, 'DIR')[0]
    folders_of[target] = [folder] + ['%s/%s' % (folder, sub)
                                     for sub in argument_list(words, 'SUBDIRS')]
    deps_of[target] = [d for d in argument_list(words, 'DEPS') if d.startswith('brimlet_')]
target_of = {folder: target for target, folders in folders_of.items() for folder in folders}


def reachable(target):
    seen, todo = set(), [target]
    while todo:
        for dep in deps_of.get(todo.pop(), []):
            if dep not in seen:
                seen.add(dep)
                todo.append(dep)
    return seen


include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
problems = []
for target, folders in sorted(folders_of.items()):
    allowed = {f for t in reachable(target) | {target} if t in folders_of for f in folders_of[t]}
    for folder in folders:
        directory = os.path.join(src, folder)
        if not os.path.isdir(directory):
            continue
        for name in sorted(os.listdir(directory)):
            if not name.endswith(('.h', '.cpp')):
                continue
            with open(os.path.join(directory, name), encoding='utf-8') as f:
                text = f.read()
            for header in include.findall(text):
                used = os.path.dirname(header)
                if not used or used not in target_of or used in allowed:
                    continue
                line = text[:text.index('"%s"' % header)].count('\n') + 1
                problems.append('src/%s/%s:%d: includes %s, but %s does not stand on %s'
                                % (folder, name, line, header, target, target_of[used]))

for problem in problems:
    print(problem, file=sys.stderr)
if problems:
    print('layering: %d include(s) outside the declared dependencies' % len(problems),
          file=sys.stderr)
    sys.exit(1)
print('layering: %d libraries, every include within its declared dependencies' % len(folders_of))
