// The tour's plane map: a small map in the top right corner showing the plan the current scene is
// marked on (else the tour's DefaultPicMap), a spot for every scene on that plan, the current one
// highlighted with a view cone that turns with the view (the scene's location heading plus the
// horizontal look direction), and a click on a spot loading that scene. The places come from
// scene/SceneList.xml, which the authoring application rewrites after every change.
(function () {
  var WIDTH = 200;
  var SVG = "http://www.w3.org/2000/svg";

  function readXml(url) {
    return new Promise(function (resolve) {
      var xhr = new XMLHttpRequest();
      xhr.open("GET", url, true);
      xhr.onload = function () {
        var ok = xhr.status === 0 || (xhr.status >= 200 && xhr.status < 300);
        var doc = ok ? new DOMParser().parseFromString(String(xhr.responseText).replace(/^\uFEFF/, ""), "application/xml") : null;
        resolve(doc && !doc.getElementsByTagName("parsererror").length ? doc : null);
      };
      xhr.onerror = function () { resolve(null); };
      xhr.send();
    });
  }

  // The scenes with a place on a plan: group, name, title, the plan's key and its pixel position.
  function placesOf(doc) {
    var out = [];
    if (!doc) return out;
    var items = doc.getElementsByTagName("scenelist");
    for (var i = 0; i < items.length; i++) {
      var e = items[i];
      var url = e.getAttribute("picmap_url") || "";
      var x = parseInt(e.getAttribute("picmap_x"), 10);
      var y = parseInt(e.getAttribute("picmap_y"), 10);
      out.push({ group: e.getAttribute("group") || "", name: e.getAttribute("name") || "", title: e.getAttribute("title") || "",
        plan: planKey(url), url: url, x: isFinite(x) ? x : 0, y: isFinite(y) ? y : 0 });
    }
    return out;
  }

  // Plans compare as the application compares them: letter case and slash direction ignored.
  function planKey(url) {
    return String(url || "").toLowerCase().replace(/\\/g, "/").replace(/%firstxml%\//g, "").replace(/^\.?\//, "");
  }

  // The plan's address from the tour page, which lies in the tour's folder (%FIRSTXML%).
  function planAddress(url) {
    return String(url).replace(/\\/g, "/").replace(/%FIRSTXML%\//ig, "");
  }

  function number(v, fallback) {
    var n = parseFloat(v);
    return isFinite(n) ? n : fallback;
  }

  function conePath(radius, fov) {
    var half = Math.max(5, Math.min(80, fov / 2)) * Math.PI / 180;
    var x = Math.sin(half) * radius;
    var y = -Math.cos(half) * radius;
    return "M0,0 L" + (-x).toFixed(2) + "," + y.toFixed(2) + " A" + radius + "," + radius + " 0 0,1 " + x.toFixed(2) + "," + y.toFixed(2) + " Z";
  }

  function start(tour) {
    var style = document.createElement("style");
    style.textContent =
      "#planemap { position: absolute; right: 10px; top: 10px; z-index: 60; display: none; padding: 3px; background: rgba(0, 0, 0, 0.45); border-radius: 4px; }" +
      "#planemap .plan { position: relative; width: " + WIDTH + "px; }" +
      "#planemap img { display: block; width: 100%; }" +
      "#planemap svg { position: absolute; left: 0; top: 0; width: 100%; height: 100%; overflow: visible; pointer-events: none; }" +
      "#planemap .spot { position: absolute; width: 10px; height: 10px; margin: -5px 0 0 -5px; padding: 0; border: 1px solid #fff; border-radius: 50%; background: #e02020; cursor: pointer; }" +
      "#planemap .spot.current { width: 12px; height: 12px; margin: -6px 0 0 -6px; background: #ffd400; border-color: #000; }";
    document.head.appendChild(style);
    var box = document.createElement("div");
    box.id = "planemap";
    box.innerHTML = '<div class="plan"><img alt=""></div>';
    document.body.appendChild(box);
    var plan = box.firstChild;
    var img = plan.firstChild;
    var svg = document.createElementNS(SVG, "svg");
    var cone = document.createElementNS(SVG, "path");
    cone.setAttribute("fill", "rgba(255, 212, 0, 0.45)");
    cone.setAttribute("stroke", "rgba(255, 212, 0, 0.9)");
    svg.appendChild(cone);
    plan.appendChild(svg);

    var places = [];
    var shown = null;      // the plan shown (its key)
    var scale = 1;         // map pixels per plan pixel
    var currentKey = null; // the scene the spots were last drawn for
    var here = null;       // the current scene's place
    var lastCone = "";

    function currentScene() {
      var c = tour.current && tour.current();
      return c ? c.group + "/" + c.name : "";
    }

    function placeSpots() {
      var spots = plan.querySelectorAll(".spot");
      for (var i = 0; i < spots.length; i++) {
        var p = spots[i].place;
        spots[i].style.left = (p.x * scale) + "px";
        spots[i].style.top = (p.y * scale) + "px";
      }
    }

    function draw() {
      var key = currentScene();
      var root = (tour.spheon.viewer && tour.spheon.viewer.root) || {};
      here = null;
      for (var i = 0; i < places.length; i++) {
        if (places[i].group + "/" + places[i].name === key) here = places[i];
      }
      var planUrl = here && here.plan ? here.url : root.defaultpicmap || "";
      var wanted = planKey(planUrl);
      if (!wanted) {
        box.style.display = "none";
        shown = null;
        return;
      }
      if (wanted !== shown) {
        shown = wanted;
        img.onload = function () { scale = img.clientWidth / (img.naturalWidth || 1); placeSpots(); lastCone = ""; };
        img.src = planAddress(planUrl);
      }
      var old = plan.querySelectorAll(".spot");
      for (var j = 0; j < old.length; j++) plan.removeChild(old[j]);
      places.forEach(function (p) {
        if (p.plan !== wanted) return;
        var spot = document.createElement("button");
        spot.className = "spot" + (p === here ? " current" : "");
        spot.title = p.title || p.name;
        spot.dataset.name = p.name;
        spot.place = p;
        spot.onclick = function (e) {
          e.stopPropagation();
          if (p !== here) tour.show(p);
        };
        plan.appendChild(spot);
      });
      placeSpots();
      box.style.display = "block";
      lastCone = "";
    }

    // The cone follows the view on every frame; the spots follow the scene.
    function frame() {
      var key = currentScene();
      if (key !== currentKey) {
        currentKey = key;
        draw();
      }
      var text = "";
      if (here && here.plan === shown && tour.spheon.viewer) {
        var heading = number(tour.spheon.get("location.heading"), 0);
        var h = number(tour.spheon.get("view.hlookat"), 0);
        var fov = number(tour.spheon.get("view.hfov"), 90);
        var turn = ((heading + h) % 360 + 360) % 360;
        text = "translate(" + (here.x * scale).toFixed(1) + "," + (here.y * scale).toFixed(1) + ") rotate(" + turn.toFixed(1) + ")|" + conePath(36, fov);
      }
      if (text !== lastCone) {
        lastCone = text;
        var parts = text.split("|");
        cone.setAttribute("transform", parts[0] || "");
        cone.setAttribute("d", parts[1] || "");
        cone.style.display = text ? "" : "none";
        box.dataset.turn = text ? String(turn) : "";
      }
      window.requestAnimationFrame(frame);
    }

    readXml("scene/SceneList.xml").then(function (doc) {
      places = placesOf(doc);
      currentKey = null;
      window.requestAnimationFrame(frame);
    });
  }

  if (window.tour) start(window.tour);
})();
