// The web map page's script: a map with one draggable marker at the position the application
// passed in the query; a click on the map moves the marker there. The application reads the
// marker back as "lng" and "lat". Tiles come from the query's template or OpenStreetMap, over a
// graticule drawn here, which alone keeps the page usable without a network.
import * as L from 'leaflet/dist/leaflet-src.esm.js';
import leafletCss from 'leaflet/dist/leaflet.css';
import { coordText, mapOptions, usableTemplate } from './query.js';
import { degreeLabel, gridStep, linesBetween, stepDecimals } from './graticule.js';

const OSM_TILES = 'https://tile.openstreetmap.org/{z}/{x}/{y}.png';
const OSM_ATTRIBUTION = '&copy; <a href="https://www.openstreetmap.org/copyright" target="_blank">OpenStreetMap</a> contributors';
const PLACE_ZOOM = 15; // a street, so that a click lands within a few metres
const WORLD_ZOOM = 2;

const OWN_CSS = `
.webmap-pin { width: 18px; height: 18px; box-sizing: border-box; border: 3px solid #fff; border-radius: 50%;
  background: #e0302a; box-shadow: 0 0 0 1px rgba(0,0,0,0.45), 0 1px 4px rgba(0,0,0,0.5); cursor: move; }
.webmap-coords { padding: 4px 8px; background: rgba(255,255,255,0.92); border-radius: 3px; font: 12px/1.5 sans-serif;
  color: #222; box-shadow: 0 1px 4px rgba(0,0,0,0.35); white-space: nowrap; }
.webmap-coords .webmap-hint { color: #666; }
.webmap-grid-pane { z-index: 150; }
`;

function injectStyles() {
  if (document.getElementById('webmap-styles')) return;
  const style = document.createElement('style');
  style.id = 'webmap-styles';
  style.textContent = `${leafletCss}\n${OWN_CSS}`;
  document.head.appendChild(style);
}

// Graticule tiles: a light ground, lines of the zoom's spacing and their coordinates.
const Graticule = L.GridLayer.extend({
  createTile(coords) {
    const tile = document.createElement('canvas');
    const size = this.getTileSize();
    const ratio = window.devicePixelRatio || 1;
    tile.width = size.x * ratio;
    tile.height = size.y * ratio;
    const g = tile.getContext('2d');
    g.scale(ratio, ratio);
    g.fillStyle = '#eef0ea';
    g.fillRect(0, 0, size.x, size.y);
    const map = this._map;
    const z = coords.z;
    const origin = coords.scaleBy(size);
    const nw = map.unproject(origin, z);
    const se = map.unproject(origin.add(size), z);
    const step = gridStep(z);
    const decimals = stepDecimals(step);
    g.font = '11px sans-serif';
    g.lineWidth = 1;
    for (const lon of linesBetween(nw.lng, se.lng, step)) {
      const x = Math.round(map.project([0, lon], z).x - origin.x) + 0.5;
      g.strokeStyle = lon === 0 ? '#6b7c8c' : '#a4adb5';
      g.beginPath();
      g.moveTo(x, 0);
      g.lineTo(x, size.y);
      g.stroke();
      // Labels are left out where the tile's edge would cut them.
      const label = degreeLabel(lon, 'lon', decimals);
      g.fillStyle = '#4a5560';
      if (x + 3 + g.measureText(label).width < size.x) g.fillText(label, x + 3, 12);
    }
    for (const lat of linesBetween(se.lat, nw.lat, step)) {
      const y = Math.round(map.project([lat, 0], z).y - origin.y) + 0.5;
      g.strokeStyle = lat === 0 ? '#6b7c8c' : '#a4adb5';
      g.beginPath();
      g.moveTo(0, y);
      g.lineTo(size.x, y);
      g.stroke();
      g.fillStyle = '#4a5560';
      if (y > 26) g.fillText(degreeLabel(lat, 'lat', decimals), 3, y - 3);
    }
    return tile;
  },
});

// The small box with the marker's coordinates.
const CoordsBox = L.Control.extend({
  options: { position: 'topright' },
  onAdd() {
    const box = L.DomUtil.create('div', 'webmap-coords');
    L.DomEvent.disableClickPropagation(box);
    this.value = L.DomUtil.create('div', 'webmap-value', box);
    const hint = L.DomUtil.create('div', 'webmap-hint', box);
    hint.textContent = '单击地图或拖动标记选择位置';
    return box;
  },
  show(lng, lat) {
    this.value.textContent = `经度 ${lng}　纬度 ${lat}`;
  },
});

/**
 * Shows the map of a query string in an element; returns { get(name), set(name, value), map }.
 * get answers "lng" and "lat" as decimal text and "" for anything else.
 */
export function createWebMap(element, search) {
  injectStyles();
  const opts = mapOptions(search);
  const map = L.map(element, { worldCopyJump: true, minZoom: 1, maxZoom: 19 });
  map.createPane('webmap-grid').classList.add('webmap-grid-pane');
  new Graticule({ pane: 'webmap-grid', maxZoom: 19 }).addTo(map);

  let template = usableTemplate(opts.tiles);
  if (opts.tiles && !template) console.warn(`webmap: tile template not usable, OpenStreetMap shown instead: ${opts.tiles}`);
  const own = !!template;
  if (!own) template = OSM_TILES;
  L.tileLayer(template, {
    maxZoom: 19,
    key: opts.key,
    attribution: own ? '' : OSM_ATTRIBUTION,
  }).addTo(map);

  const start = L.latLng(opts.lat, opts.lon);
  map.setView(start, opts.given ? PLACE_ZOOM : WORLD_ZOOM);
  const icon = L.divIcon({ className: 'webmap-pin', html: '', iconSize: [18, 18], iconAnchor: [9, 9] });
  const marker = L.marker(start, { draggable: true, icon, keyboard: false, autoPan: true }).addTo(map);
  const box = new CoordsBox().addTo(map);

  // Answers keep what was passed until the marker moves, so an unchanged position reads back
  // exactly as it was given.
  let answer = { lng: coordText(opts.lon), lat: coordText(opts.lat) };
  box.show(answer.lng, answer.lat);
  const moved = (latlng) => {
    const p = latlng.wrap();
    answer = { lng: coordText(p.lng), lat: coordText(Math.max(-90, Math.min(90, p.lat))) };
    box.show(answer.lng, answer.lat);
  };
  marker.on('drag dragend', () => moved(marker.getLatLng()));
  map.on('click', (e) => {
    marker.setLatLng(e.latlng);
    moved(e.latlng);
  });

  return {
    map,
    get(name) {
      const n = String(name ?? '').trim().toLowerCase();
      return n === 'lng' || n === 'lat' ? answer[n] : '';
    },
    // Moving the marker is the only thing a value can do here.
    set(name, value) {
      const n = String(name ?? '').trim().toLowerCase();
      const v = Number(String(value ?? '').trim());
      if ((n !== 'lng' && n !== 'lat') || String(value ?? '').trim() === '' || !Number.isFinite(v)) return;
      const cur = marker.getLatLng();
      const next = n === 'lng' ? L.latLng(cur.lat, v) : L.latLng(Math.max(-90, Math.min(90, v)), cur.lng);
      marker.setLatLng(next);
      moved(next);
      map.panTo(next);
    },
  };
}

window.webmap = { create: createWebMap };
