# The text edition's file name: `ombrel build --edition` writes it beside the data folder
# of the build that makes the data (build/wellnote.html), and the Debian package installs it
# in its documentation folder. In a web site, the project's and every one `ombrel publish`
# writes, it is the site's text.html, beside its page.
set(OMBREL_TEXT_EDITION_NAME wellnote.html)
set(OMBREL_SITE_TEXT_EDITION text.html)
