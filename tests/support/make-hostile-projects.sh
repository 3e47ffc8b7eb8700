#!/bin/sh
# Makes project folders as they may arrive from elsewhere (unzipped, synced,
# received), each holding a link or a special file that once made the app
# write outside the project or hang. Links and FIFOs cannot live in git, so
# every test that needs them makes them here.
#
#   make-hostile-projects.sh LIBRARY OUTSIDE
#
# LIBRARY is the folder that receives the projects (the library root).
# OUTSIDE receives the files the links lead to; no write of the app may
# change or add anything there.
#
# Every project has a valid hidden manifest named after its folder unless
# its case is about the manifest. Its id is its number in the list below, as
# 00000000-0000-4000-8000-0000000000NN. Files named after a note or a PDF
# asset use the ids HOSTILE_NOTE and HOSTILE_ASSET below; the project's store
# is left to the caller.
set -eu

HOSTILE_NOTE=0A11CE00-0000-4000-8000-00000000B0D1
HOSTILE_ASSET=0A11CE00-0000-4000-8000-0000000000F1

library=$1
outside=$2
mkdir -p "$library" "$outside/data"
printf 'export PS1=kept\n' > "$outside/bashrc"
printf 'not for the app\n' > "$outside/secret.txt"

number=0
# project NAME: makes LIBRARY/NAME with a hidden manifest and a data folder,
# and leaves its path in $dir.
project() {
    number=$((number + 1))
    dir="$library/$1"
    mkdir -p "$dir/.quillstead"
    printf '{\n    "createdAt": "2024-01-01T00:00:00Z",\n    "id": "00000000-0000-4000-8000-%012d",\n    "name": "%s",\n    "updatedAt": "2024-01-01T00:00:00Z"\n}\n' \
        "$number" "$1" > "$dir/.quillstead-project.json"
}

# Writes through the visible manifest would replace ~/.bashrc.
project "Visible Manifest Link"
ln -s "$outside/bashrc" "$dir/quillstead-project.json"

# Taking the lock would create the file the link names.
project "Dangling Lock Link"
ln -s "$outside/planted.lock" "$dir/.quillstead/Quillstead.store.lock"

# A store that does not load makes the app write its recovery marker.
project "Recovery Marker Link"
head -c 8192 /dev/zero | tr '\0' 'Z' > "$dir/.quillstead/Quillstead.store"
ln -s "$outside/secret.txt" "$dir/.quillstead/PersistentStoreRecovery.latest.json"

# The store would be made wherever the data folder leads.
project "Data Folder Link"
rmdir "$dir/.quillstead"
ln -s "$outside/data" "$dir/.quillstead"

# SQLite rewrites a log it cannot read: through a link it would write elsewhere.
project "Store Log Link"
ln -s "$outside/planted-wal" "$dir/.quillstead/Quillstead.store-wal"

# Readers that open these block for ever, or read without end.
project "Manifest FIFO"
rm "$dir/.quillstead-project.json"
mkfifo "$dir/quillstead-project.json"

project "Manifest Endless"
rm "$dir/.quillstead-project.json"
ln -s /dev/zero "$dir/quillstead-project.json"

project "Manifest Damaged"
rm "$dir/.quillstead-project.json"
printf '{"name": "Half a manifest"' > "$dir/quillstead-project.json"

project "Workspace State FIFO"
mkfifo "$dir/.quillstead/workspace-state.json"

project "Workspace State Endless"
ln -s /dev/zero "$dir/.quillstead/workspace-state.json"

# A socket, left behind by a process that bound it, opens like no file.
# Bound by a name relative to its folder: a socket's whole path is short.
project "Workspace State Socket"
(cd "$dir/.quillstead" && python3 -c 'import socket; socket.socket(socket.AF_UNIX).bind("workspace-state.json")')

project "Teleprompter Library FIFO"
mkfifo "$dir/.quillstead/teleprompter-library.json"

project "Palette FIFO"
mkfifo "$dir/.quillstead/color-ring-palette.json"

project "History FIFO"
mkdir -p "$dir/.quillstead/history"
mkfifo "$dir/.quillstead/history/$HOSTILE_NOTE.json"

project "PDF Sidecar FIFO"
mkdir -p "$dir/.quillstead/assets/pdfs"
mkfifo "$dir/.quillstead/assets/pdfs/$HOSTILE_ASSET.quillpdf.json"

project "History Folder Link"
ln -s "$outside/data" "$dir/.quillstead/history"

# A second way into a project of the same library: it was taken for a copy,
# and the project was given a new id through it again and again. The link is
# relative, so the library can be copied as it is.
project "Linked Project"
ln -s "Linked Project" "$library/Alias Project"
