// Every text of river.html, one table per language. A text is a string or, where it names a
// file, a size or a number, a function of them. river's and avbinfo's own lines are not here:
// the page shows them as the programs print them.
'use strict';

// A name in a Japanese sentence: a space between it and the particle after it where it ends in
// a Latin letter or a digit (mask A を, head.avb を), none after kana or kanji (アイコンを).
const beforeKana = (name) => (/[\x21-\x7e]$/.test(name) ? name + ' ' : name);

export const TEXTS = {
  en: {
    languageName: 'English',
    title: 'river: convert an AVB avatar',
    languages: 'Language',
    lead: 'Turns an avatar of the old form, a head AVB and a body AVB, into one AVB of the new ' +
          'form. Everything happens on this computer: the page needs no network, sends ' +
          'nothing anywhere and leaves your files as they are.',
    files: "The avatar's files",
    head: 'Head AVB',
    body: 'Body AVB',
    noFile: 'No file chosen.',
    fileLine: (name, size) => `${name}, ${size}`,
    dropHint: 'You can also drop both files anywhere on this page: it tells the head from ' +
              'the body by itself.',
    startOver: 'Start over',
    details: 'Details',
    riverLines: "river's messages",
    avbinfoLines: "avbinfo's findings",
    layoutOf: (name) => `Layout of ${name}: byte ranges and offsets`,
    summaryOf: (name) => `avbinfo's summary of ${name}`,
    headBefore: (name) => `Head before: ${name}`,
    bodyBefore: (name) => `Body before: ${name}`,
    after: (name) => `After: ${name}, head and body in one file`,
    shown: (name) => `${name} as it is`,
    icon: 'Icon',
    mood: (first, last) => first === last ? `Mood ${first}` : `Moods ${first}–${last}`,
    noPicture: 'no picture',
    save: (name, size) => `Save ${name} (${size})`,
    unchanged: 'Your original files are unchanged: saving writes the converted avatar as a ' +
               'new file.',
    swap: 'Swap them',
    anyway: 'Convert anyway',
    // Sizes in the user's number format: n is already formatted.
    bytes: (n) => `${n} bytes`,
    kilobytes: (n) => `${n} kB`,
    megabytes: (n) => `${n} MB`,
    gigabytes: (n) => `${n} GB`,
    // What the page is doing, and every outcome: a short status, then what to do.
    waiting: 'Choose the head AVB and the body AVB, or drop them here.',
    waitingAdvice: 'Both are files whose names end in .avb. The page converts them as soon as ' +
                   'it has both.',
    checking: 'Checking the files…',
    converting: 'Converting…',
    // A conversion that takes longer: seconds and percent are already formatted.
    elapsed: (seconds, percent) => `${seconds} s, about ${percent} % done`,
    cancel: 'Cancel',
    cancelled: 'The conversion was cancelled.',
    cancelledAdvice: 'Nothing was written and your files are unchanged. Press Convert again ' +
                     'to start it once more.',
    again: 'Convert again',
    converted: (name) => `Converted: ${name} is ready to save.`,
    convertedAdvice: 'Press Save and keep the new file with your avatars. Its pictures are ' +
                     'below, beside the old ones.',
    alreadyConverted: (name) => `${name} is already converted.`,
    alreadyConvertedAdvice: 'It is an AVB of the new form, head and body in one file, so ' +
                            'there is nothing to do. Its pictures are shown below.',
    notAvb: (name) => `${name} is not an AVB avatar.`,
    notAvbAdvice: 'Choose the avatar\'s file whose name ends in .avb.',
    notAvbNamedAvbAdvice: 'Its name ends in .avb, but what it holds is no avatar. Choose the ' +
                          'avatar\'s AVB file, or another copy of it.',
    empty: (name) => `${name} is empty.`,
    emptyAdvice: 'It holds no bytes at all. Choose the avatar\'s AVB file; if you copied or ' +
                 'downloaded it, do that again.',
    damaged: (name) => `${name} is damaged.`,
    damagedAdvice: 'Try another copy of the file.',
    cutShort: 'It is cut short: part of its pictures is missing, as after an interrupted copy ' +
              'or download.',
    badTable: 'The list of moods at its start is damaged.',
    noRecords: 'It holds no moods at all: its list of moods is empty.',
    outOfOrder: 'Its pictures are out of order: a picture starts before the one listed ' +
                'ahead of it ends.',
    otherFault: 'The inspection found a fault in its layout; it is named under Details.',
    bodyAsHead: (name) => `${name} looks like a body, not a head.`,
    bodyAsHeadAdvice: 'A head AVB has an icon and this file has none. Choose the head AVB for ' +
                      'the head. If it is a head without an icon, convert it anyway.',
    headAsBody: (name) => `${name} looks like a head, not a body.`,
    headAsBodyAdvice: 'It has an icon, which only a head AVB has. Choose the body AVB for the ' +
                      'body, or convert it anyway.',
    swapped: 'The head and the body seem to be the other way round.',
    swappedAdvice: (head, body) => `${body} has an icon, so it is the head; ${head} has none, ` +
                                   'so it is the body. Swap them to convert them.',
    same: 'The same file is given twice.',
    sameAdvice: (name) => `${name} is both the head and the body. Choose the head AVB for the ` +
                          'head and the body AVB for the body.',
    sameCopiesAdvice: (head, body) => `${head} and ${body} hold the same bytes: they are copies ` +
                                      'of one file. Choose the head AVB for the head and the ' +
                                      'body AVB for the body.',
    headInBodyPlace: (name) => `${name} is a head, given as the body.`,
    headInBodyPlaceAdvice: 'It has an icon, which only a head AVB has. Make it the head, then ' +
                           'choose the body AVB for the body.',
    moveToHead: 'Make it the head',
    aloneHead: (name) => `${name} is shown.`,
    aloneHeadAdvice: 'It is a head AVB. Choose the body AVB too to convert them.',
    aloneBody: (name) => `${name} is shown.`,
    aloneBodyAdvice: 'It is a body AVB. Choose the head AVB too to convert them.',
    riverFailed: 'Nothing was converted.',
    riverFailedAdvice: 'river stopped; its message is under Details. Check that both files ' +
                       'are whole AVBs of the old form.',
    tooManyMoodsAdvice: (name, moods, most) => `${name} has ${moods} moods, more than the ` +
                        `${most} that river converts. Keep ${most} moods at most in the ` +
                        'avatar\'s editor, then convert it again. river\'s message is under ' +
                        'Details.',
    reach2GiBAdvice: 'Together the two files are 2 GiB or more, and an AVB stays below 2 GiB. ' +
                     'Make the pictures smaller or fewer, then convert again. river\'s message ' +
                     'is under Details.',
    shortForRiverAdvice: (name) => `${name} is shorter than 4,096 bytes, too short for river ` +
                         'to take apart: it is cut short. Try another copy of the file. ' +
                         'river\'s message is under Details.',
    riverDamagedAdvice: (head, body) => `river found a damaged record in ${head} or ${body}, ` +
                        'one that the page\'s own check did not catch; its message under ' +
                        'Details names the file. Try another copy of that file.',
    riverNameClashAdvice: (head, body) => `river cannot work under the name ${head}: the files ` +
                          'it makes from it would clash with each other. Rename the head AVB ' +
                          '(for example to head.avb), then convert again. river\'s message is ' +
                          'under Details.',
    riverUnreadableAdvice: (head, body) => `river could not read all of ${head} or ${body}: ` +
                           'the file may have been changed, moved or removed since it was ' +
                           'chosen. Choose both files again. river\'s message is under Details.',
    riverBadBitmapAdvice: (head, body) => `river could not read the size of a picture in ` +
                          `${head} or ${body}. Try another copy of the file. river's message ` +
                          'under Details names the picture.',
    riverNotSupportedAdvice: (head, body) => `${head} or ${body} is of a type that river does ` +
                             'not convert. Choose AVBs of the old form. river\'s message is ' +
                             'under Details.',
    riverSwappedAdvice: (head, body) => `${head} has no icon and ${body} has one: the head and ` +
                        'the body seem to be the other way round. Give them the other way ' +
                        'round, then convert again.',
    riverWriteFailedAdvice: (head, body) => 'river could not write the converted AVB in the ' +
                            'browser\'s memory. Close other tabs, then convert again. ' +
                            'river\'s message is under Details.',
    pageFailed: 'The page ran into a fault.',
    pageFailedAdvice: 'Reload the page and try again. The message is under Details.',
    noWasm: 'This browser does not let the page run its converter.',
    noWasmAdvice: 'The page needs WebAssembly, which this browser has switched off or blocks ' +
                  '(a setting, an extension or a company policy). Open river.html in a current ' +
                  'Chrome, Edge, Firefox or Safari that allows it, or use the river program.',
    // Change a picture
    editTitle: 'Change a picture',
    editIntro: 'Replace any picture by a BMP, PNG, JPEG or GIF file, or drop one on it. A BMP is ' +
               'taken as it is; any other picture is written in the form of the bitmap it ' +
               'replaces (its colours, its depth), at its own size. Download gives a picture as ' +
               'PNG for any paint program.',
    image: 'image',
    maskA: 'mask A',
    maskB: 'mask B',
    mask: 'mask',
    pictureOf: (table, what, part) => `${table}, ${what}, ${part}`,
    headPart: 'Head',
    bodyPart: 'Body',
    sharedMaskA: 'the same picture as mask B',
    replace: 'Replace…',
    replaceOf: (what) => `Replace ${what}`,
    download: 'Download PNG',
    downloadOf: (what) => `Download PNG of ${what}`,
    undo: 'Undo',
    undoOf: (what) => `Undo the change of ${what}`,
    editBefore: 'Before',
    editAfter: 'After',
    rebuilding: 'Building the avatar again with your pictures…',
    replacedCount: (n) => (n === 1 ? 'One picture replaced: Save gives the avatar with the new ' +
                                     'picture.'
                                   : `${n} pictures replaced: Save gives the avatar with the new ` +
                                     'pictures.'),
    allUndone: 'All changes undone: the avatar is as it was.',
    edited: (name) => `After your changes: ${name}`,
    sizeDiffers: (w, h, others) => `This picture is ${w} × ${h} pixels, ` +
                                   `${others.map(([part, mw, mh]) => `its ${part} ${mw} × ${mh}`)
                                     .join(', ')}. The avatar is built as it is, though a mask ` +
                                   'usually has the size of its image.',
    notPicture: (name) => `${name} is not a picture this page can read. Choose a BMP, PNG, JPEG ` +
                          'or GIF file.',
    shortBmp: (name) => `${name} is too short for a bitmap: a BMP holds 26 bytes at least.`,
    tooLarge: (name) => `With ${name} the avatar would reach 2 GiB, more than an AVB can hold.`,
    tooWide: (name) => `${name} is wider or taller than 32,767 pixels, more than an AVB records.`,
    formRefused: (name) => `The bitmap in this place is of a kind the page does not write, so ` +
                           `${name} cannot be turned into it. Replace it by a BMP instead.`,
    buildRefused: (name) => `The avatar cannot be built with ${name}; the messages are below. ` +
                            'The picture stays as it was.',
    extractRefused: 'The pictures of this AVB cannot be replaced: it cannot be taken apart and ' +
                    'built again the same. The messages are below.',
    editMessages: 'Messages of avbinfo and river',
    noDownload: 'The browser cannot draw this bitmap, so there is no PNG of it.',
    // A whole collection at once: the choice of many files, the table of pairs, its outcomes.
    twoSentences: (a, b) => `${a} ${b}`,
    manyTitle: 'A whole collection at once',
    manyHint: 'Choose or drop all your heads and bodies together, or their folder. Each head ' +
              'is paired with the body whose name begins most like its own; you can change ' +
              'that before converting.',
    manyFiles: 'Several AVBs',
    manyFolder: 'A folder of AVBs',
    collectionTitle: 'Your collection',
    pairsCaption: 'Each head with the body it is converted with',
    pairIcon: 'Icon',
    pairHead: 'Head',
    pairBody: 'Body',
    pairOutcome: 'Outcome',
    iconOf: (name) => `Icon of ${name}`,
    bodyFor: (name) => `Body for ${name}`,
    leaveOut: 'Leave this head out',
    noBody: 'No body given',
    bodiesGiven: (names) => `Bodies: ${names.join(', ')}.`,
    lookingAt: (n) => `Checking ${n} files…`,
    lookedAt: (n, total) => `${n} of ${total} files checked`,
    noHeads: 'There is no head AVB among these files.',
    noBodies: 'There is no body AVB among these files.',
    collectionAdvice: 'Choose the heads and their bodies together, all at once.',
    pairsReady: (ready, heads) => `${ready} of ${heads} heads are paired with a body.`,
    pairsAdvice: 'Check the pairs and choose another body where one is wrong, then press ' +
                 'Convert all.',
    convertAll: (n) => `Convert all (${n})`,
    convertAllAgain: (n) => `Convert all again (${n})`,
    convertAllToFile: 'Convert all into a zip file…',
    zipWritten: (n, name) => `${n} AVBs are written in ${name}, each named as its head.`,
    convertingAll: (n) => `Converting ${n} pairs…`,
    convertedOf: (n, total) => `${n} of ${total} converted`,
    pair_ready: 'Ready',
    pair_waiting: 'Waiting…',
    pair_left: 'Left out.',
    pair_cancelled: 'Not converted: cancelled.',
    pairConverted: (size) => `Converted (${size}).`,
    pairRefused: 'Not converted: river refused this pair (its messages are under Details).',
    pairNotConverted: 'Not converted.',
    pairLost: (toFile) => 'Converted, but the browser had no room left to keep it (in a private ' +
                          'window it keeps about 2 GB of converted avatars at once). ' +
                          (toFile ? 'Use Convert all into a zip file, which writes the zip as ' +
                                    'it goes.' : 'Convert fewer at a time.'),
    allConverted: (n, total) => `${n} of ${total} converted.`,
    allCancelled: (n, total) => `Cancelled: ${n} of ${total} converted.`,
    saveAllAdvice: (refused) => 'Save all gives the converted AVBs in one zip, each named as ' +
                                'its head.' + (refused > 0 ? ' The rows say why the others ' +
                                                             'were not converted.' : ''),
    nothingConverted: 'Nothing was converted: each row says why.',
    saveAll: (n, size) => `Save all: ${n} AVBs in one zip (${size})`,
    saveFolder: 'Save into a folder…',
    folderSaved: (n, folder) => `${n} AVBs saved in the folder ${folder}.`,
    folderFailed: (written, total, reason) =>
      `Only ${written} of ${total} AVBs were saved in the folder: ${reason}`,
    zipLicence: 'The zip is written by fflate 0.8.4, a zip library that is part of this page, ' +
                'under its licence:',
  },
  ja: {
    languageName: '日本語',
    title: 'river: AVB アバターの変換',
    languages: '言語',
    lead: '古い形式のアバター（頭の AVB と体の AVB）を、新しい形式の一つの AVB に変換します。' +
          'すべてこのコンピューターの中で行います。ネットワークは不要で、どこにも何も送らず、' +
          'お手元のファイルも変えません。',
    files: 'アバターのファイル',
    head: '頭の AVB',
    body: '体の AVB',
    noFile: 'ファイルが選ばれていません。',
    fileLine: (name, size) => `${name}（${size}）`,
    dropHint: '二つのファイルをこのページのどこにドロップしても構いません。どちらが頭で' +
              'どちらが体かは、ファイルの中身から自動で判別します。',
    startOver: 'やり直す',
    details: '詳細',
    riverLines: 'river のメッセージ',
    avbinfoLines: 'avbinfo の検査結果',
    layoutOf: (name) => `${name} の構成：バイト範囲とオフセット`,
    summaryOf: (name) => `avbinfo による ${name} の概要`,
    headBefore: (name) => `変換前の頭：${name}`,
    bodyBefore: (name) => `変換前の体：${name}`,
    after: (name) => `変換後：${name}（頭と体を一つに）`,
    shown: (name) => `${name} の中身`,
    icon: 'アイコン',
    mood: (first, last) => first === last ? `表情 ${first}` : `表情 ${first}〜${last}`,
    noPicture: '画像なし',
    save: (name, size) => `${name} を保存（${size}）`,
    unchanged: '元のファイルは変わっていません。保存すると、変換したアバターが新しいファイルと' +
               'して書き出されます。',
    swap: '入れ替える',
    anyway: 'それでも変換する',
    bytes: (n) => `${n} バイト`,
    kilobytes: (n) => `${n} kB`,
    megabytes: (n) => `${n} MB`,
    gigabytes: (n) => `${n} GB`,
    waiting: '頭の AVB と体の AVB を選ぶか、ここにドロップしてください。',
    waitingAdvice: 'どちらも名前が .avb で終わるファイルです。二つそろうとすぐに変換します。',
    checking: 'ファイルを確かめています…',
    converting: '変換しています…',
    elapsed: (seconds, percent) => `${seconds} 秒経過、約 ${percent}% 完了`,
    cancel: 'キャンセル',
    cancelled: '変換をキャンセルしました。',
    cancelledAdvice: '何も書き出されず、元のファイルもそのままです。もう一度変換するには' +
                     '「もう一度変換」を押してください。',
    again: 'もう一度変換',
    converted: (name) => `変換しました。${name} を保存できます。`,
    convertedAdvice: '「… を保存」を押して、新しいファイルをアバターと一緒に保管してください。' +
                     '変換後の画像を、変換前の画像と並べて下に表示しています。',
    alreadyConverted: (name) => `${name} はすでに変換済みです。`,
    alreadyConvertedAdvice: '頭と体が一つになった新しい形式の AVB なので、何もする必要は' +
                            'ありません。中の画像を下に表示しています。',
    notAvb: (name) => `${name} は AVB アバターではありません。`,
    notAvbAdvice: '名前が .avb で終わるアバターのファイルを選んでください。',
    notAvbNamedAvbAdvice: '名前は .avb で終わっていますが、中身はアバターではありません。' +
                          'アバターの AVB ファイルか、その別のコピーを選んでください。',
    empty: (name) => `${name} は空です。`,
    emptyAdvice: '中身が 0 バイトです。アバターの AVB ファイルを選んでください。コピーや' +
                 'ダウンロードで得たファイルなら、もう一度やり直してください。',
    damaged: (name) => `${name} は壊れています。`,
    damagedAdvice: 'ファイルの別のコピーをお試しください。',
    cutShort: 'ファイルが途中で切れていて、画像の一部がありません。コピーやダウンロードが' +
              '途中で止まったときのようです。',
    badTable: '先頭にある表情の一覧が壊れています。',
    noRecords: '表情が一つもありません。表情の一覧が空です。',
    outOfOrder: '画像の並びが乱れています。前にあるはずの画像が終わる前に、次の画像が' +
                '始まっています。',
    otherFault: '検査で構成に問題が見つかりました。内容は「詳細」に表示しています。',
    bodyAsHead: (name) => `${name} は頭ではなく体のようです。`,
    bodyAsHeadAdvice: '頭の AVB にはアイコンがありますが、このファイルにはありません。頭には' +
                      '頭の AVB を選んでください。アイコンのない頭なら、「それでも変換する」で' +
                      '変換できます。',
    headAsBody: (name) => `${name} は体ではなく頭のようです。`,
    headAsBodyAdvice: '頭の AVB にしかないアイコンがあります。体には体の AVB を選ぶか、' +
                      '「それでも変換する」を押してください。',
    swapped: '頭と体が逆になっているようです。',
    swappedAdvice: (head, body) => `${body} にはアイコンがあるので頭、${head} にはないので` +
                                   '体です。「入れ替える」を押すと、入れ替えて変換します。',
    same: '同じファイルが二つの欄に入っています。',
    sameAdvice: (name) => `${name} が頭にも体にもなっています。頭には頭の AVB を、体には体の ` +
                          'AVB を選んでください。',
    sameCopiesAdvice: (head, body) => `${head} と ${body} は中身がまったく同じで、一つの` +
                                      'ファイルのコピーです。頭には頭の AVB を、体には体の AVB ' +
                                      'を選んでください。',
    headInBodyPlace: (name) => `${name} は頭ですが、体として選ばれています。`,
    headInBodyPlaceAdvice: '頭の AVB にしかないアイコンがあります。「頭にする」を押してから、' +
                           '体には体の AVB を選んでください。',
    moveToHead: '頭にする',
    aloneHead: (name) => `${name} を表示しています。`,
    aloneHeadAdvice: '頭の AVB です。変換するには体の AVB も選んでください。',
    aloneBody: (name) => `${name} を表示しています。`,
    aloneBodyAdvice: '体の AVB です。変換するには頭の AVB も選んでください。',
    riverFailed: '変換できませんでした。',
    riverFailedAdvice: 'river が止まりました。そのメッセージは「詳細」にあります。二つとも' +
                       '古い形式の完全な AVB か確かめてください。',
    tooManyMoodsAdvice: (name, moods, most) => `${name} には表情が ${moods} 個あり、river が` +
                        `変換できる ${most} 個を超えています。アバターの編集ソフトで表情を ` +
                        `${most} 個以下にしてから、もう一度変換してください。river のメッセージは` +
                        '「詳細」にあります。',
    reach2GiBAdvice: '二つのファイルを合わせると 2 GiB 以上になり、2 GiB 未満の AVB に' +
                     '収まりません。画像を小さくするか減らしてから、もう一度変換してください。' +
                     'river のメッセージは「詳細」にあります。',
    shortForRiverAdvice: (name) => `${name} は 4,096 バイトより短く、river が分解できません。` +
                         'ファイルが途中で切れています。別のコピーをお試しください。river の' +
                         'メッセージは「詳細」にあります。',
    riverDamagedAdvice: (head, body) => `river が ${head} か ${body} に壊れている箇所を見つけました。` +
                        'ページの確認では見つからなかったものです。どちらのファイルかは「詳細」の' +
                        'メッセージにあります。そのファイルの別のコピーをお試しください。',
    riverNameClashAdvice: (head, body) => `${head} という名前では river が作るファイルの名前が` +
                          'ぶつかるため、変換できません。頭の AVB の名前を（たとえば head.avb ' +
                          'に）変えてから、もう一度変換してください。river のメッセージは' +
                          '「詳細」にあります。',
    riverUnreadableAdvice: (head, body) => `river が ${head} か ${body} を最後まで読めません` +
                           'でした。選んだ後にファイルが変更、移動、または削除されたのかもしれ' +
                           'ません。二つのファイルを選び直してください。river のメッセージは' +
                           '「詳細」にあります。',
    riverBadBitmapAdvice: (head, body) => `river が ${head} か ${body} の中の画像の大きさを` +
                          '読めませんでした。ファイルの別のコピーをお試しください。どの画像かは' +
                          '「詳細」の river のメッセージにあります。',
    riverNotSupportedAdvice: (head, body) => `${head} か ${body} は river が変換しない種類の` +
                             'ファイルです。古い形式の AVB を選んでください。river のメッセージは' +
                             '「詳細」にあります。',
    riverSwappedAdvice: (head, body) => `${head} にはアイコンがなく、${body} にはあります。` +
                        '頭と体が逆のようです。入れ替えてから、もう一度変換してください。',
    riverWriteFailedAdvice: (head, body) => '変換した AVB をブラウザーのメモリに書けません' +
                            'でした。ほかのタブを閉じてから、もう一度変換してください。river の' +
                            'メッセージは「詳細」にあります。',
    pageFailed: 'ページで問題が起きました。',
    pageFailedAdvice: 'ページを読み込み直して、もう一度お試しください。メッセージは「詳細」に' +
                      'あります。',
    noWasm: 'このブラウザーでは、ページの変換機能を動かせません。',
    noWasmAdvice: 'このページには WebAssembly が必要ですが、このブラウザーでは無効になっているか、' +
                  '設定・拡張機能・会社のポリシーで止められています。WebAssembly を使える最新の ' +
                  'Chrome、Edge、Firefox、Safari で river.html を開くか、river のプログラムを' +
                  'お使いください。',
    // Change a picture
    editTitle: '画像を差し替える',
    editIntro: 'どの画像も、BMP・PNG・JPEG・GIF のファイルで差し替えられます（画像の上に' +
               'ドロップしても構いません）。BMP はそのまま使います。ほかの画像は、差し替える' +
               'ビットマップと同じビット数（色の深さ）と同じパレット（使える色の一覧）で、その' +
               '画像自身の大きさのまま書き出します。「PNG をダウンロード」で画像を PNG として' +
               '取り出せば、どの画像編集ソフトでも編集できます。',
    image: '画像',
    maskA: 'マスク A',
    maskB: 'マスク B',
    mask: 'マスク',
    pictureOf: (table, what, part) => `${table}・${what}・${part}`,
    headPart: '頭',
    bodyPart: '体',
    sharedMaskA: 'マスク B と同じ画像',
    replace: '差し替える…',
    replaceOf: (what) => `${beforeKana(what)}を差し替える`,
    download: 'PNG をダウンロード',
    downloadOf: (what) => `${beforeKana(what)}の PNG をダウンロード`,
    undo: '元に戻す',
    undoOf: (what) => `${beforeKana(what)}を元に戻す`,
    editBefore: '変更前',
    editAfter: '変更後',
    rebuilding: '差し替えた画像でアバターを作り直しています…',
    replacedCount: (n) => `${n} 枚の画像を差し替えました。「… を保存」を押すと、差し替えた` +
                          'アバターを書き出せます。',
    allUndone: 'すべての変更を元に戻しました。アバターは元のままです。',
    edited: (name) => `変更後：${name}`,
    sizeDiffers: (w, h, others) => `この画像は ${w} × ${h} ピクセルで、` +
                                   `${others.map(([part, mw, mh]) => `${part} は ${mw} × ${mh}`)
                                     .join('、')} です。アバターはこのまま作りますが、マスクは` +
                                   '通常、画像と同じ大きさにします。',
    notPicture: (name) => `${name} はこのページで読める画像ではありません。BMP・PNG・JPEG・GIF ` +
                          'のファイルを選んでください。',
    shortBmp: (name) => `${name} はビットマップとしては短すぎます。BMP は 26 バイト以上あります。`,
    tooLarge: (name) => `${name} を使うとアバターが 2 GiB に達し、AVB に収まりません。`,
    tooWide: (name) => `${name} は幅か高さが 32,767 ピクセルを超え、AVB に記録できません。`,
    formRefused: (name) => `ここにあるビットマップはこのページが書けない形式なので、${name} を` +
                           'その形式にできません。BMP で差し替えてください。',
    buildRefused: (name) => `${name} ではアバターを作れません。メッセージを下に表示して` +
                            'います。画像は元のままです。',
    extractRefused: 'この AVB の画像は差し替えられません。分解して同じ形に作り直せないため' +
                    'です。メッセージを下に表示しています。',
    editMessages: 'avbinfo と river のメッセージ',
    noDownload: 'ブラウザーがこのビットマップを描けないため、PNG にできません。',
    // まとめて変換：複数のファイルの選択、組み合わせの表、その結果。
    twoSentences: (a, b) => `${a}${b}`,
    manyTitle: 'たくさんのアバターを一度に変換',
    manyHint: '頭と体の AVB をすべて一緒に選ぶか、このページにドロップしてください' +
              '（フォルダーごとでも構いません）。それぞれの頭には、名前の始まりがいちばん長く' +
              '一致する体を組み合わせます。組み合わせは変換の前に変えられます。',
    manyFiles: '複数の AVB',
    manyFolder: 'AVB のフォルダー',
    collectionTitle: 'まとめて変換するアバター',
    pairsCaption: '頭と、組み合わせて変換する体',
    pairIcon: 'アイコン',
    pairHead: '頭',
    pairBody: '体',
    pairOutcome: '結果',
    iconOf: (name) => `${name} のアイコン`,
    bodyFor: (name) => `${name} と組み合わせる体`,
    leaveOut: 'この頭は変換しない',
    noBody: '体がありません',
    bodiesGiven: (names) => `体：${names.join('、')}`,
    lookingAt: (n) => `${n} 個のファイルを確認しています…`,
    lookedAt: (n, total) => `${total} 個中 ${n} 個のファイルを確認しました`,
    noHeads: 'これらのファイルの中に頭の AVB がありません。',
    noBodies: 'これらのファイルの中に体の AVB がありません。',
    collectionAdvice: '頭と体をまとめて、一緒に選んでください。',
    pairsReady: (ready, heads) => `${heads} 個の頭のうち ${ready} 個に体を組み合わせました。`,
    pairsAdvice: '組み合わせを確かめ、違うところは体を選び直してから「まとめて変換」を' +
                 '押してください。',
    convertAll: (n) => `まとめて変換（${n} 組）`,
    convertAllAgain: (n) => `もう一度まとめて変換（${n} 組）`,
    convertAllToFile: 'まとめて変換して zip ファイルに書き込む…',
    zipWritten: (n, name) => `${n} 個の AVB を ${name} に書き込みました。それぞれの名前は頭の` +
                             '名前です。',
    convertingAll: (n) => `${n} 組を変換しています…`,
    convertedOf: (n, total) => `${total} 組中 ${n} 組を変換しました`,
    pair_ready: '変換できます',
    pair_waiting: '順番を待っています…',
    pair_left: '変換しません。',
    pair_cancelled: 'キャンセルしたため、変換していません。',
    pairConverted: (size) => `変換しました（${size}）。`,
    pairRefused: '変換できませんでした。river がこの組を受け付けませんでした（メッセージは' +
                 '「詳細」にあります）。',
    pairNotConverted: '変換できませんでした。',
    pairLost: (toFile) => '変換しましたが、ブラウザーに保持する余裕がありませんでした（プライベート' +
                          'ウィンドウで一度に保持できる変換結果は約 2 GB です）。' +
                          (toFile ? '「まとめて変換して zip ファイルに書き込む」を使うと、zip を' +
                                    '書きながら変換します。' : '一度に変換する数を減らしてください。'),
    allConverted: (n, total) => `${total} 組中 ${n} 組を変換しました。`,
    allCancelled: (n, total) => `キャンセルしました。${total} 組中 ${n} 組を変換しました。`,
    saveAllAdvice: (refused) => '「すべて保存」を押すと、変換した AVB を一つの zip にまとめて' +
                                '保存します。それぞれの名前は頭の名前です。' +
                                (refused > 0 ? '変換できなかった理由は各行に表示しています。'
                                             : ''),
    nothingConverted: '何も変換できませんでした。理由は各行に表示しています。',
    saveAll: (n, size) => `すべて保存：${n} 個の AVB を一つの zip に（${size}）`,
    saveFolder: 'フォルダーに保存…',
    folderSaved: (n, folder) => `${n} 個の AVB をフォルダー「${folder}」に保存しました。`,
    folderFailed: (written, total, reason) =>
      `フォルダーに保存できたのは ${total} 個中 ${written} 個だけです：${reason}`,
    zipLicence: 'zip は、このページに組み込んだ zip ライブラリー fflate 0.8.4 が書いています。' +
                'そのライセンスは次のとおりです。',
  },
};
