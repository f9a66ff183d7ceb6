// Web backend: the page's side of the dialog, the message box, the file
// picker and downloads. Linked into the program as an emscripten JS library.
mergeInto(LibraryManager.library, {
  $webPage__deps: ['$FS'],
  $webPage: {
    form: null,
    pickedFile: null,
    // Dialog units become pixels as on Windows with the dialog's 8-point
    // font: 6 pixels per 4 units across, 13 per 8 down.
    across: function(units) { return Math.round(units * 6 / 4); },
    down: function(units) { return Math.round(units * 13 / 8); },
    place: function(element, x, y, cx, cy) {
      element.style.left = webPage.across(x) + 'px';
      element.style.top = webPage.down(y) + 'px';
      element.style.width = webPage.across(cx) + 'px';
      element.style.height = webPage.down(cy) + 'px';
    },
    // Otworz asks for the file first; the command follows with the choice
    // made, or with none when the picker was cancelled.
    pickThenOpen: function(id) {
      var picker = document.getElementById('picker');
      picker.value = '';
      picker.onchange = function() {
        var file = picker.files[0];
        if (!file) {
          webPage.pickedFile = null;
          _vellomarCommand(id);
          return;
        }
        file.arrayBuffer().then(function(buffer) {
          var name = allocateUTF8(file.name);
          var where = UTF8ToString(_vellomarPickedFilePath(name));
          _free(name);
          // The file's bytes become the page's memory file as they are, in one piece.
          // A file the page could not keep is opened by its bare name, which is not there.
          try {
            FS.writeFile(where, new Uint8Array(buffer), {canOwn: true});
            webPage.pickedFile = where;
          } catch (error) {
            webPage.pickedFile = file.name;
          }
          _vellomarCommand(id);
        });
      };
      picker.oncancel = function() {
        webPage.pickedFile = null;
        _vellomarCommand(id);
      };
      picker.click();
    },
  },

  // GLFW takes every key on the window and keeps Tab and Backspace from the
  // page; the program reads no keys through it, so they go back to the form.
  webLeaveKeysToPage__deps: ['$GLFW'],
  webLeaveKeysToPage: function() {
    window.removeEventListener('keydown', GLFW.onKeydown, true);
    window.removeEventListener('keypress', GLFW.onKeyPress, true);
    window.removeEventListener('keyup', GLFW.onKeyup, true);
  },

  webBeginDialog__deps: ['$webPage'],
  webBeginDialog: function(caption, width, height) {
    var form = document.getElementById('dialog');
    form.textContent = '';
    form.setAttribute('aria-label', UTF8ToString(caption));
    form.style.width = webPage.across(width) + 'px';
    form.style.height = webPage.down(height) + 'px';
    // No item submits the form: Enter in a field does nothing, as in the dialog.
    form.onsubmit = function(event) { event.preventDefault(); };
    var title = document.getElementById('dialog-caption');
    title.textContent = UTF8ToString(caption);
    webPage.form = form;
  },

  webAddDialogItem__deps: ['$webPage'],
  webAddDialogItem: function(id, kind, text, x, y, cx, cy, picksFile) {
    var label = UTF8ToString(text);
    var element;
    if (kind == 0) {
      element = document.createElement('button');
      element.type = 'button';
      element.textContent = label;
      element.onclick = picksFile ? function() { webPage.pickThenOpen(id); }
                                  : function() { _vellomarCommand(id); };
    } else if (kind == 1) {
      element = document.createElement('fieldset');
      var legend = document.createElement('legend');
      legend.textContent = label;
      element.appendChild(legend);
    } else if (kind == 2) {
      element = document.createElement('span');
      element.textContent = label;
    } else if (kind == 5) {
      // The box carries the id, so the page finds and ticks it as the dialog's item.
      element = document.createElement('label');
      var box = document.createElement('input');
      box.type = 'checkbox';
      if (id >= 0) box.id = String(id);
      id = -1;
      box.onchange = function() { _vellomarCommand(Number(box.id)); };
      element.appendChild(box);
      element.appendChild(document.createTextNode(label));
    } else {
      element = document.createElement('input');
      element.type = 'text';
      element.value = label;
      element.spellcheck = false;
      element.autocomplete = 'off';
      // An edit field tells its dialog of every change of its text.
      element.oninput = function() { _vellomarCommand(id); };
      if (kind == 4) {
        element.readOnly = true;
        element.tabIndex = -1;
      }
    }
    element.className = ['button', 'group', 'label', 'field', 'field read-only', 'check'][kind];
    if (id >= 0) element.id = String(id);
    webPage.place(element, x, y, cx, cy);
    webPage.form.appendChild(element);
  },

  webSetItemText: function(id, text) {
    var element = document.getElementById(String(id));
    if (!element) return;
    if (element.tagName == 'INPUT') element.value = UTF8ToString(text);
    else element.textContent = UTF8ToString(text);
  },

  webIsItemChecked: function(id) {
    var element = document.getElementById(String(id));
    return element && element.type == 'checkbox' && element.checked ? 1 : 0;
  },

  webGetItemText: function(id, buffer, size) {
    var element = document.getElementById(String(id));
    var text = !element ? '' : element.tagName == 'INPUT' ? element.value : element.textContent;
    stringToUTF8(text, buffer, size);
  },

  webShowMessage: function(text, caption, error) {
    var box = document.getElementById('message');
    document.getElementById('message-caption').textContent = UTF8ToString(caption);
    document.getElementById('message-text').textContent = UTF8ToString(text);
    box.classList.toggle('error', error != 0);
    // The program's loop rests while the box is open; closing it wakes the loop.
    box.onclose = function() { _vellomarWake(); };
    if (!box.open) box.showModal();
    document.getElementById('message-ok').focus();
  },

  webMessageShown: function() {
    return document.getElementById('message').open ? 1 : 0;
  },

  webTakePickedFile__deps: ['$webPage'],
  webTakePickedFile: function(buffer, size) {
    var picked = webPage.pickedFile;
    webPage.pickedFile = null;
    if (!picked || lengthBytesUTF8(picked) + 1 > size) return 0;
    stringToUTF8(picked, buffer, size);
    return 1;
  },

  // The file's bytes come straight from the page's memory file system.
  webOfferDownload__deps: ['$FS'],
  webOfferDownload: function(name, path) {
    var bytes = FS.readFile(UTF8ToString(path));
    var fileName = UTF8ToString(name);
    // The download is made in a task of its own, so that the page answers
    // between writing a large file and handing it over.
    setTimeout(function() {
      var link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([bytes], {type: 'text/plain'}));
      link.download = fileName;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function() { URL.revokeObjectURL(link.href); }, 60000);
    }, 0);
  },

  // The plot's section: shown (and brought into view) by Wykres, hidden by
  // its close box, which tells the program.
  webShowPlot: function() {
    var section = document.getElementById('plot-window');
    section.hidden = false;
    section.scrollIntoView({block: 'nearest'});
  },

  // The picture's rows come from the bottom, as GL reads them.
  webPresentPlot: function(pixels, width, height) {
    var canvas = document.getElementById('plot');
    var context = canvas.getContext('2d');
    var image = context.createImageData(width, height);
    var rowBytes = width * 4;
    for (var row = 0; row < height; ++row) {
      var from = pixels + (height - 1 - row) * rowBytes;
      image.data.set(HEAPU8.subarray(from, from + rowBytes), row * rowBytes);
    }
    context.putImageData(image, 0, 0);
  },
});
