// Follows the reader once the program runs (page.js starts it): the text layer shows the
// page the program shows and a polite live region announces each page opened; the pages'
// buttons open pages; the address names the page and its scroll (#sound:-96) and a link
// or a reload opens that place; a phone held upright gets the page's text below a strip
// of the canvas; the browser's reduced motion and more contrast reach the program.
'use strict';
const OmbrelReader = (function () {
  // How often the program's page and scroll are looked at: the address is written when
  // two looks agree, at rest, never at every frame.
  const LOOK_MS = 250;
  // The pixel size of the pages' body text (content/layout.txt, style body); text that
  // the canvas's whole scale would show smaller than SMALLEST_CSS_PIXELS is shown as text.
  const PAGE_TEXT_PIXELS = 14;
  const SMALLEST_CSS_PIXELS = 12;
  const ADDRESS = /^#([^:]+)(?::(-?\d+))?$/;

  const canvas = document.getElementById('canvas');
  const stage = document.getElementById('stage');
  const article = document.getElementById('text');
  const announce = document.getElementById('announce');
  const nav = document.getElementById('pages');
  let program = null;  // the started Module
  let issue = null;    // text.json's issue, or null without one
  let shown = -1;      // the page the layer holds
  let lookedPage = -1;
  let lookedScroll = 0;

  // Where the address points: the page's number and scroll, or null.
  function pointed() {
    const match = ADDRESS.exec(decodeURIComponent(location.hash));
    const page = match && issue && issue.byName.get(match[1]);
    if (!page)
      return null;
    // The scroll is the program's, 0 or below; rows counted down the page read the same.
    return {page: page.page, scroll: -Math.abs(Number(match[2] || 0))};
  }

  function address(page, scroll) {
    const entry = issue.byNumber.get(page);
    return entry ? '#' + encodeURIComponent(entry.name) + (scroll ? ':' + scroll : '') : null;
  }

  // The layer takes the page the program shows; a page opened after the first is
  // announced, and one opened from the pages' buttons takes the focus to its heading.
  function show(page, focus) {
    const first = shown < 0;
    shown = page;
    const entry = issue && issue.byNumber.get(page);
    const name = entry ? OmbrelText.title(issue, entry) : 'page ' + page;
    canvas.setAttribute('aria-label', document.title + ': ' + (entry && entry === issue.cover ? 'cover' : name));
    if (!entry)
      return;
    OmbrelText.render(issue, entry, article);
    if (!first)
      announce.textContent = 'Opened ' + name;
    if (document.body.classList.contains('phone'))
      scrollTo(0, 0);
    if (focus)
      article.querySelector('h1').focus({preventScroll: true});
  }

  function look() {
    const page = program._web_page();
    const scroll = program._web_scroll();
    if (page !== shown)
      show(page, false);
    if (issue && page === lookedPage && scroll === lookedScroll) {
      const here = address(page, scroll);
      if (here && here !== location.hash)
        history.replaceState(null, '', here);
    }
    lookedPage = page;
    lookedScroll = scroll;
  }

  function open(page, scroll, focus) {
    program._web_open(page, scroll);
    show(program._web_page(), focus);
  }

  // The whole scale the canvas gets in the tab, as the program's window back end
  // chooses it; a phone held upright (the text too small at that scale) gets the
  // page's text below a strip of the canvas at the screen's width. The back end
  // fits the canvas to the stage again at the resize that follows.
  function layout() {
    if (!issue)
      return false;
    const ratio = devicePixelRatio || 1;
    const across = Math.max(1, Math.floor(innerWidth * ratio / canvas.width));
    const scale = Math.min(across, Math.max(1, Math.floor(innerHeight * ratio / canvas.height)));
    const phone = PAGE_TEXT_PIXELS * scale / ratio < SMALLEST_CSS_PIXELS;
    const height = phone ? canvas.height * across / ratio + 'px' : '';
    const changed = phone !== document.body.classList.contains('phone') || height !== stage.style.height;
    document.body.classList.toggle('phone', phone);
    article.classList.toggle('hidden-text', !phone);
    stage.style.height = height;
    return changed;
  }
  addEventListener('resize', layout);

  // The browser's reading preferences as the program's switches. At start only a stated
  // preference is told (-1 leaves a switch as it is), so that a setting from the address,
  // ?motion=0, holds where the browser states none; a change of either is told whole.
  function reading() {
    const still = matchMedia('(prefers-reduced-motion: reduce)');
    const contrast = matchMedia('(prefers-contrast: more)');
    const tell = (motion, plain) => {
      if (program._web_reading)
        program._web_reading(still.matches ? 0 : motion, contrast.matches ? 1 : plain);
    };
    tell(-1, -1);
    still.addEventListener('change', () => tell(1, 0));
    contrast.addEventListener('change', () => tell(1, 0));
  }

  // The program has started; `fileSystem` holds its data.
  function start(module, fileSystem) {
    program = module;
    issue = OmbrelText.read(fileSystem);
    reading();
    if (issue) {
      OmbrelText.menu(issue, nav.querySelector('ul'), page => open(page, 0, true));
      nav.hidden = false;
      // Enter and Space on a button open its page and are not the presentation's keys.
      for (const type of ['keydown', 'keyup'])
        nav.addEventListener(type, event => {
          if (event.target.tagName === 'BUTTON' && (event.key === 'Enter' || event.key === ' '))
            event.stopPropagation();
        });
      const place = pointed();
      if (place)
        program._web_open(place.page, place.scroll);
      addEventListener('hashchange', () => {
        const there = pointed();
        if (there)
          open(there.page, there.scroll, false);
      });
      if (layout())
        dispatchEvent(new Event('resize'));
    }
    look();
    setInterval(look, LOOK_MS);
  }

  return {start};
})();
