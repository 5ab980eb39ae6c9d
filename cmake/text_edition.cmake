# The text edition's file name: `ombrel build --edition` writes it beside the data folder
# of the build that makes the data (build/wellnote.html), the Debian package installs it in
# its documentation folder, and a web site takes it from there, beside its own data.
set(OMBREL_TEXT_EDITION_NAME wellnote.html)
