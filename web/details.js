// Details: river's own lines word for word, avbinfo's findings, and for each AVB shown its layout
// as avbinfo's page draws it and avbinfo's summary.
'use strict';

import { $, element } from './dom.js';
import { figure } from './pictures.js';

// The layout of one AVB as the inspector shows it, under Details: the icon and every group's
// image and masks with their byte ranges and offsets, the verdict; then avbinfo's summary. Each
// layout folds on its own, so that open Details stay short, and is drawn when first opened.
export function layout(view, name, avb, report, summary, id) {
  const { t } = view.words;
  const fold = element('details', 'layout');
  const title = element('summary', '', t('layoutOf', name));
  title.id = 'layout-' + $('preview').children.length;
  fold.appendChild(title);
  fold.addEventListener('toggle', () => {
    if (fold.open && fold.children.length === 1) drawLayout(view, fold, avb, report);
  });
  $('preview').appendChild(fold);
  const box = $('summaries');
  box.appendChild(element('h2', '', t('summaryOf', name)));
  const text = element('pre', 'summary', summary);
  if (id) text.id = id;
  box.appendChild(text);
  $('details').hidden = false;
}

function drawLayout(view, fold, avb, report) {
  fold.appendChild(element('h3', '', report.name));
  fold.appendChild(element('p', '', report.line));
  fold.appendChild(element('h3', '', 'icon'));
  const iconRow = element('div', 'row');
  iconRow.appendChild(figure(view, avb, report.icon, 'icon', 'icon: ' + report.icon.summary));
  fold.appendChild(iconRow);
  for (const table of report.tables) {
    fold.appendChild(element('h3', 'table', table.title));
    for (const group of table.groups) {
      fold.appendChild(element('h3', 'group', group.name + ': ' + group.summary));
      const row = element('div', 'row');
      for (const bitmap of group.bitmaps) {
        row.appendChild(figure(view, avb, bitmap, group.name + ' ' + bitmap.label,
                               bitmap.label + ': ' + bitmap.summary));
      }
      fold.appendChild(row);
    }
  }
  const sound = report.problems.length === 0;
  fold.appendChild(element('p', 'verdict' + (sound ? '' : ' bad'),
                           'problems: ' + (sound ? 'none' : report.problems.length)));
  if (!sound) {
    const list = element('ul', 'problems');
    for (const problem of report.problems) list.appendChild(element('li', '', problem.text));
    fold.appendChild(list);
  }
  for (const remark of report.remarks) {
    fold.appendChild(element('p', 'none', 'note: ' + remark.text));
  }
}

export function findings(t, seen) {
  if (seen.lines.length === 0) return;
  $('findings').appendChild(element('h2', '', t('avbinfoLines')));
  $('findings').appendChild(element('pre', 'finding', seen.lines.join('\n')));
  $('details').hidden = false;
}

export function riverLines(lines) {
  if (!lines || lines.length === 0) return;
  $('output').textContent = lines.join('\n');
  $('output').hidden = false;
  $('output-title').hidden = false;
  $('details').hidden = false;
}
