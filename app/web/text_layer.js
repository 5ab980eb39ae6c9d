// The pages' text as the document's own (data/text.json, written by the content builder):
// each page's blocks in reading order become headings, paragraphs, lists, code and
// figure captions in the page's <article>, and the cover's menu rows become buttons in
// the pages' <nav>. reader.js calls it when the program has started and at each page.
'use strict';
const OmbrelText = (function () {
  // The program's file system holds the data package at /data.
  const TEXT_PATH = '/data/text.json';
  const TEXT_VERSION = 1;

  // The issue's text from the program's file system, with its pages by number and by
  // name; null for a data folder without it (the page runs without a text layer) or with
  // one of another version.
  function read(fileSystem) {
    let issue;
    try {
      issue = JSON.parse(fileSystem.readFile(TEXT_PATH, {encoding: 'utf8'}));
    } catch (error) {
      return null;
    }
    if (!issue || issue.version !== TEXT_VERSION || !Array.isArray(issue.pages))
      return null;
    issue.byNumber = new Map(issue.pages.map(page => [page.page, page]));
    issue.byName = new Map(issue.pages.map(page => [page.name, page]));
    issue.cover = issue.pages[0];
    return issue;
  }

  // What a page is called: its first level-one heading, else its menu label, else (the
  // cover) the issue's title.
  function title(issue, page) {
    const heading = page.blocks.find(block => block.kind === 'heading' && block.level === 1);
    return heading ? heading.text : page.label || issue.title;
  }

  function element(name, text) {
    const made = document.createElement(name);
    if (text !== undefined)
      made.textContent = text;
    return made;
  }

  // The page's blocks into `article`, in order: one h1 (a page without a level-one heading
  // is headed by its title), headings below it at levels 2 and 3, bullet items gathered
  // into lists, a figure by its caption (a figure without one has nothing to read). The
  // cover's menu rows are the nav's buttons and are left out here.
  function render(issue, page, article) {
    article.replaceChildren();
    const blocks = page.blocks;
    let hasOne = false;
    let list = null;
    const heading = text => {
      const made = element('h1', text);
      made.tabIndex = -1;
      hasOne = true;
      return made;
    };
    if (!blocks.some(block => block.kind === 'heading' && block.level === 1))
      article.append(heading(title(issue, page)));
    blocks.forEach(block => {
      if (block.kind !== 'item')
        list = null;
      switch (block.kind) {
      case 'heading':
        article.append(block.level === 1 && !hasOne ? heading(block.text)
                                                    : element('h' + Math.min(Math.max(block.level, 2), 3), block.text));
        break;
      case 'paragraph':
      case 'line':
        article.append(element('p', block.text));
        break;
      case 'item':
        if (!list) {
          list = element('ul');
          article.append(list);
        }
        list.append(element('li', block.text));
        break;
      case 'code':
        article.append(element('pre', block.text));
        break;
      case 'caption': {
        const figure = element('figure');
        figure.append(element('figcaption', block.text));
        article.append(figure);
        break;
      }
      default:  // a figure's rows and the cover's menu rows
        break;
      }
    });
  }

  // The cover's menu rows as buttons of `list` (a <ul> in the nav), and one for the cover
  // itself; each opens its page through `open(number)`.
  function menu(issue, list, open) {
    list.replaceChildren();
    const row = (label, number) => {
      const button = element('button', label);
      button.type = 'button';
      button.dataset.page = number;
      button.addEventListener('click', () => open(number));
      const item = element('li');
      item.append(button);
      list.append(item);
    };
    row(title(issue, issue.cover), issue.cover.page);
    issue.cover.blocks.filter(block => block.kind === 'menu').forEach(block => row(block.text, block.target));
  }

  return {read, title, render, menu};
})();
