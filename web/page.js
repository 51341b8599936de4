// The script of river.html: takes the head and the body AVB from their file inputs (or a drop),
// hands them to the worker that runs river on copies in its memory, and shows river's lines,
// the preview of the converted avatar and the button that saves it.
'use strict';

const $ = (id) => document.getElementById(id);
const files = { head: null, body: null };
let worker = null;
let taskId = 0;
let pictureUrls = [];
let saveUrl = null;

// The worker's script is the WebAssembly build followed by the worker's own code, both carried
// in this page, so the page needs no other file and works when opened from disk.
function startWorker() {
  const source = $('engine').textContent;
  const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
  const started = new Worker(url);
  URL.revokeObjectURL(url);
  started.onmessage = (event) => show(event.data);
  started.onerror = (event) => {
    event.preventDefault();
    worker = null;
    showFailure(['The page failed: ' + (event.message || 'the worker stopped')]);
  };
  return started;
}

function setStatus(text, failed) {
  $('status').textContent = text;
  $('status').classList.toggle('failed', failed);
}

function clearResult() {
  for (const url of pictureUrls) URL.revokeObjectURL(url);
  pictureUrls = [];
  if (saveUrl) URL.revokeObjectURL(saveUrl);
  saveUrl = null;
  $('save').hidden = true;
  $('output').hidden = true;
  $('output').textContent = '';
  $('output').classList.remove('failed');
  $('preview').textContent = '';
  $('summary-box').hidden = true;
  $('summary').textContent = '';
}

function showLines(lines, failed) {
  $('output').textContent = lines.join('\n');
  $('output').hidden = lines.length === 0;
  $('output').classList.toggle('failed', failed);
}

function showFailure(lines, what) {
  clearResult();
  setStatus(what || "Nothing was converted: river's message is below.", true);
  showLines(lines, true);
  setBusy(false);
}

function element(tag, className, text) {
  const made = document.createElement(tag);
  if (className) made.className = className;
  if (text !== undefined) made.textContent = text;
  return made;
}

// One picture: the bitmap's bytes cut from the AVB, shown by the browser's own BMP decoder.
function figure(avb, bitmap, what) {
  const box = element('figure');
  if (bitmap.picture) {
    const img = element('img');
    img.alt = what;
    if (bitmap.width) {
      img.width = bitmap.width;
      img.height = bitmap.height;
    }
    const url = URL.createObjectURL(avb.slice(bitmap.start, bitmap.end, 'image/bmp'));
    pictureUrls.push(url);
    img.src = url;
    box.appendChild(img);
  } else {
    box.appendChild(element('div', 'none', 'no picture'));
  }
  box.appendChild(element('figcaption', '', bitmap.label + ': ' + bitmap.summary));
  return box;
}

// The preview, laid out as the inspector's own page: name, icon, every table and group with
// its image and masks and their records, then the verdict. It is built a group at a time, the
// page free to react in between; a newer task (another `id`) stops it.
async function showPreview(id, avb, report, summary) {
  const preview = $('preview');
  // A message to itself: a new task, without the delay that browsers add to nested timers.
  const next = () => new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve();
    channel.port2.postMessage(null);
  });
  preview.appendChild(element('h2', '', report.name));
  preview.appendChild(element('p', '', report.line));
  preview.appendChild(element('h3', '', 'icon'));
  const iconRow = element('div', 'row');
  iconRow.appendChild(figure(avb, report.icon, 'icon'));
  preview.appendChild(iconRow);
  for (const table of report.tables) {
    preview.appendChild(element('h2', '', table.title));
    for (const group of table.groups) {
      await next();
      if (id !== taskId) return;
      preview.appendChild(element('h3', '', group.name + ': ' + group.summary));
      const row = element('div', 'row');
      for (const bitmap of group.bitmaps) {
        row.appendChild(figure(avb, bitmap, group.name + ' ' + bitmap.label));
      }
      preview.appendChild(row);
    }
  }
  const sound = report.problems.length === 0;
  preview.appendChild(element('h2', 'verdict' + (sound ? '' : ' bad'),
                              'problems: ' + (sound ? 'none' : report.problems.length)));
  if (!sound) {
    const list = element('ul', 'problems');
    for (const problem of report.problems) list.appendChild(element('li', '', problem));
    preview.appendChild(list);
  }
  for (const remark of report.remarks) preview.appendChild(element('p', 'none', 'note: ' + remark));
  $('summary').textContent = summary;
  $('summary-box').hidden = false;
  setBusy(false);
}

function show(answer) {
  if (answer.id !== taskId) return;  // a later choice of files has replaced this task
  clearResult();
  if (answer.status !== 0 || answer.inspected === null) {
    showFailure(answer.lines, answer.kind === 'inspect'
                                ? 'This file cannot be shown: it is no AVB of either form.'
                                : undefined);
    return;
  }
  showLines(answer.lines, false);
  if (answer.inspected === 'output') {
    const name = files.head.name;
    const converted = new Blob([answer.output], { type: 'application/octet-stream' });
    saveUrl = URL.createObjectURL(converted);
    $('save').textContent = 'Save ' + name;
    $('save').hidden = false;
    setStatus('Converted in ' + answer.ms.toFixed(1) + ' ms. ' + name + ' is ready to save.',
              false);
    $('status').dataset.ms = answer.ms.toFixed(3);
    previewSoon(answer.id, converted, answer);
  } else {
    const given = files.head || files.body;
    setStatus(given.name + ' is shown as it is. Give both a head and a body AVB to convert.',
              false);
    previewSoon(answer.id, given, answer);
  }
}

// The preview follows once the result is on the screen, so the button can be used at once.
function previewSoon(id, avb, answer) {
  setTimeout(() => {
    if (id === taskId) showPreview(id, avb, answer.report, answer.summary);
  }, 0);
}

// The result region is busy from a choice of files until its answer is shown in full.
function setBusy(busy) {
  $('result').setAttribute('aria-busy', busy ? 'true' : 'false');
}

function save() {
  if (!saveUrl) return;
  const link = document.createElement('a');
  link.href = saveUrl;
  link.download = files.head.name;
  document.body.appendChild(link);
  link.click();
  link.remove();
}

function update() {
  const id = ++taskId;
  clearResult();
  if (!files.head && !files.body) {
    setStatus('Waiting for the head AVB and the body AVB.', false);
    setBusy(false);
    return;
  }
  setBusy(true);
  setStatus(files.head && files.body ? 'Converting...' : 'Reading...', false);
  // The worker reads the files itself: a File passes to it without its bytes.
  const task = files.head && files.body
                 ? { id: id, kind: 'convert', head: files.head, body: files.body }
                 : { id: id, kind: 'inspect', file: files.head || files.body };
  if (!worker) worker = startWorker();
  worker.postMessage(task);
}

function choose(which, file) {
  files[which] = file || null;
  $(which + '-name').textContent =
    file ? file.name + ' (' + file.size + ' bytes)'
         : 'No file chosen. You may also drop one here.';
  update();
}

for (const which of ['head', 'body']) {
  const input = $(which + '-file');
  const slot = $(which + '-slot');
  input.addEventListener('change', () => choose(which, input.files[0]));
  slot.addEventListener('dragover', (event) => {
    event.preventDefault();
    slot.classList.add('over');
  });
  slot.addEventListener('dragleave', () => slot.classList.remove('over'));
  slot.addEventListener('drop', (event) => {
    event.preventDefault();
    slot.classList.remove('over');
    const dropped = event.dataTransfer.files;
    if (dropped.length === 0) return;
    try {
      input.files = dropped;  // the input shows the dropped file's name too
    } catch (error) {
      // a browser whose file inputs take no list: the file is still used
    }
    choose(which, dropped[0]);
  });
}
// A file dropped outside the two places is not opened by the browser in place of the page.
window.addEventListener('dragover', (event) => event.preventDefault());
window.addEventListener('drop', (event) => event.preventDefault());
$('save').addEventListener('click', save);
// The worker starts river's runtime at once, while the files are being chosen.
worker = startWorker();
