// A reload of the data folder while the presentation runs, for an author's preview
// (`ombrel preview` rebuilds the data folder, then asks): SIGUSR1 asks, and the main loop
// takes the request at its next frame boundary. A run that is never asked never leaves
// the path it takes without this.
#pragma once

// Takes SIGUSR1 as a reload request where processes signal each other (not the browser,
// not Windows), and lets it through in case the starting process held it back: a preview
// holds its requests back until the run is ready for them. A request sent by sigqueue
// with a value N > 0 opens page N - 1 as well. Called first by start-up.
void reload_take_requests();
// When a reload was asked: the compiled manifest read again (the title stays: the window
// keeps its own), the loading band, the water, the font grid and the page shown loaded
// again, keeping the page and its scroll (clamped to the new page's height); a page the
// issue no longer has gives way to the cover. The tracks play again from the first when
// their list or one of their files changed. Called by each main loop pass before its frame.
void reload_pass();
