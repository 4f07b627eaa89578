// The screensaver's slideshow: the photos of list.xml beside this page, one after another with a
// cross-fade, over the template's backdrop, and a clock. Written for the system's browser control
// in IE11 mode as well as today's engines: ES5, no fetch. The list is read with an XML request
// (the ActiveX one for a local page in IE, where the native object refuses the file protocol);
// where an engine refuses local requests, the numbered photos the generation writes (0.jpg,
// 1.jpg, ...) are found by loading them in turn.
(function () {
  'use strict';
  var interval = window.slideInterval || 7000;
  var maxScale = @MAX_SCALE@;
  var stage = document.getElementById('stage');
  var photos = [];
  var index = -1;
  var current = null;
  var limit = 100;

  // A photo's name as the list gives it: a plain file name of this folder, nothing else.
  function safeName(name) {
    return /^[^\/\\:?#%&"'<>]+\.(jpe?g|png|gif|bmp)$/i.test(name) ? name : null;
  }

  function parseList(text) {
    var out = [];
    var tags = String(text).match(/<pic\b[^>]*>/g) || [];
    for (var i = 0; i < tags.length && out.length < limit; i++) {
      var file = /\bfile_url\s*=\s*"([^"]*)"/.exec(tags[i]);
      var w = /\bjpg_width\s*=\s*"(\d+)"/.exec(tags[i]);
      var h = /\bjpg_height\s*=\s*"(\d+)"/.exec(tags[i]);
      var name = file && safeName(file[1]);
      if (name) out.push({ src: name, width: w ? +w[1] : 0, height: h ? +h[1] : 0 });
    }
    return out;
  }

  function probe(done) {
    var found = [];
    function next(i) {
      if (i >= limit) { done(found); return; }
      var img = new Image();
      img.onload = function () {
        found.push({ src: i + '.jpg', width: img.width, height: img.height });
        next(i + 1);
      };
      img.onerror = function () { done(found); };
      img.src = i + '.jpg';
    }
    next(0);
  }

  function readList(done) {
    var req;
    var finished = false;
    function fallback() { if (!finished) { finished = true; probe(done); } }
    try {
      if (location.protocol === 'file:' && ('ActiveXObject' in window)) {
        req = new window.ActiveXObject('Microsoft.XMLHTTP');
      } else {
        req = new XMLHttpRequest();
      }
      req.onreadystatechange = function () {
        if (req.readyState !== 4 || finished) return;
        var list = parseList(req.responseText || '');
        if (list.length) { finished = true; done(list); } else { fallback(); }
      };
      req.open('GET', 'list.xml', true);
      req.send(null);
    } catch (e) {
      fallback();
    }
  }

  // The frame's size for a photo: as large as the screen allows, never more than maxScale times
  // the photo (they are at most 600 pixels), centred a little above the middle.
  function place(el, photo) {
    var vw = document.documentElement.clientWidth || window.innerWidth;
    var vh = document.documentElement.clientHeight || window.innerHeight;
    var pw = photo.width || 600, ph = photo.height || 450;
    var scale = Math.min(vw * 0.7 / pw, vh * 0.68 / ph, maxScale);
    var w = Math.round(pw * scale), h = Math.round(ph * scale);
    el.style.width = w + 'px';
    el.style.height = h + 'px';
    el.style.left = Math.round((vw - el.offsetWidth) / 2) + 'px';
    el.style.top = Math.round((vh - el.offsetHeight) * 0.42) + 'px';
  }

  function show(photo) {
    var el = document.createElement('div');
    el.className = 'slide';
    el.style.backgroundImage = 'url("' + photo.src + '")';
    el.setAttribute('data-src', photo.src);
    stage.appendChild(el);
    place(el, photo);
    var previous = current;
    current = el;
    // Let the engine lay the slide out transparent first, so the opacity change fades.
    window.setTimeout(function () {
      el.className = 'slide on';
      if (previous) {
        previous.className = 'slide';
        window.setTimeout(function () {
          if (previous.parentNode) previous.parentNode.removeChild(previous);
        }, 2000);
      }
    }, 30);
  }

  function advance() {
    if (!photos.length) return;
    index = (index + 1) % photos.length;
    var photo = photos[index];
    var img = new Image();
    img.onload = function () {
      if (!photo.width) { photo.width = img.width; photo.height = img.height; }
      show(photo);
    };
    img.onerror = function () {
      photos.splice(index, 1);
      index -= 1;
      if (photos.length) window.setTimeout(advance, 0);
    };
    img.src = photo.src;
  }

  var days = ['星期日', '星期一', '星期二', '星期三', '星期四', '星期五', '星期六'];
  function two(n) { return n < 10 ? '0' + n : '' + n; }
  function tick() {
    var now = new Date();
    document.getElementById('time').innerHTML = two(now.getHours()) + ':' + two(now.getMinutes());
    document.getElementById('date').innerHTML =
      (now.getMonth() + 1) + '月' + now.getDate() + '日 ' + days[now.getDay()];
  }

  tick();
  window.setInterval(tick, 1000);
  window.onresize = function () {
    if (current && photos[index]) place(current, photos[index]);
  };
  readList(function (list) {
    photos = list;
    document.body.setAttribute('data-photos', String(list.length));
    advance();
    if (photos.length > 1) window.setInterval(advance, interval);
  });
}());
