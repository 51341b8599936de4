// Files dropped on the page: the one handler of every place that takes a drop (the head and
// body places, a picture of Change a picture, and the page as a whole). The place is marked
// while files are dragged over it (class "over"), and a drop is never opened by the browser
// instead.
'use strict';

// Has `target` take dropped files: `take` gets the list of them, and the drop's DataTransfer
// (whose items, folders among them, can be read only while `take` runs). `target` is an element, which
// takes its drop alone (the page's own does not see it), or window for the page as a whole,
// whose mark is on the body. A drag over an element marks the page too unless `alone`: the
// page's mark shows where its AVBs go, which a picture's place takes none of.
export function takeDrops(target, take, { alone = false } = {}) {
  const page = target === window;
  const marked = page ? document.body : target;
  target.addEventListener('dragover', (event) => {
    event.preventDefault();
    if (alone) event.stopPropagation();
    marked.classList.add('over');
  });
  target.addEventListener('dragleave', (event) => {
    // The page's mark goes once the drag has left the window, not each element in it.
    if (!page || !event.relatedTarget) marked.classList.remove('over');
  });
  target.addEventListener('drop', (event) => {
    event.preventDefault();
    if (!page) event.stopPropagation();
    marked.classList.remove('over');
    document.body.classList.remove('over');
    const files = [...event.dataTransfer.files];
    if (files.length > 0) take(files, event.dataTransfer);
  });
}
