// Country outlines and German country names for the world economy page. Loaded on that page
// only: the map libraries and the 110m outlines stay out of the start-up bundle.
import { geoCentroid, geoContains, geoEqualEarth, geoGraticule10, geoOrthographic, geoPath, type GeoPermissibleObjects, type GeoProjection } from 'd3-geo';
import countries from 'i18n-iso-countries';
import german from 'i18n-iso-countries/langs/de.json';
import { feature } from 'topojson-client';
import type { GeometryCollection, Topology } from 'topojson-specification';
import type { Feature, Geometry } from 'geojson';
import atlas from 'world-atlas/countries-110m.json';

countries.registerLocale(german);

export interface CountryShape {
  readonly iso3: string;
  readonly feature: Feature<Geometry>;
  /** Longitude and latitude of the shape's centroid. */
  readonly centroid: readonly [number, number];
}

/** Shapes with an ISO 3166 numeric code, keyed by their alpha-3 code; shapes without one are dropped. */
export function countryShapes(): CountryShape[] {
  const topo = atlas as unknown as Topology<{ countries: GeometryCollection }>;
  const collection = feature(topo, topo.objects.countries);
  const out: CountryShape[] = [];
  for (const f of collection.features) {
    if (f.id === undefined || f.id === null || f.id === '') continue;
    const iso3 = countries.numericToAlpha3(String(f.id).padStart(3, '0'));
    if (!iso3) continue;
    out.push({ iso3, feature: f, centroid: geoCentroid(f) as [number, number] });
  }
  return out;
}

export function germanName(iso3: string): string | undefined {
  return countries.getName(iso3, 'de') ?? undefined;
}

export const GLOBE = { width: 620, height: 620 };
export const MAP = { width: 620, height: 380 };

export function globeProjection(rotation: readonly [number, number]): GeoProjection {
  return geoOrthographic().scale(298).translate([310, 310]).rotate([rotation[0], rotation[1]]).clipAngle(90);
}

export function mapProjection(): GeoProjection {
  return geoEqualEarth().fitSize([MAP.width, MAP.height], { type: 'Sphere' });
}

export interface DrawOptions {
  readonly shapes: readonly CountryShape[];
  readonly fill: ReadonlyMap<string, string>;
  readonly noValueFill: string;
  readonly selected: string;
  readonly globe: boolean;
}

/** Sphere, graticule, countries and, on the globe, a faint gold glow at the rim. */
export function drawWorld(ctx: CanvasRenderingContext2D, projection: GeoProjection, o: DrawOptions): void {
  const { width, height } = o.globe ? GLOBE : MAP;
  ctx.clearRect(0, 0, width, height);
  const path = geoPath(projection, ctx);
  const sphere: GeoPermissibleObjects = { type: 'Sphere' };
  ctx.beginPath();
  path(sphere);
  ctx.fillStyle = '#111113';
  ctx.fill();
  ctx.strokeStyle = '#3a3a3d';
  ctx.lineWidth = 0.8;
  ctx.stroke();
  ctx.beginPath();
  path(geoGraticule10());
  ctx.strokeStyle = 'rgba(255,255,255,0.06)';
  ctx.lineWidth = 0.5;
  ctx.stroke();
  let selected: CountryShape | undefined;
  for (const s of o.shapes) {
    ctx.beginPath();
    path(s.feature);
    ctx.fillStyle = o.fill.get(s.iso3) ?? o.noValueFill;
    ctx.fill();
    if (s.iso3 === o.selected) selected = s;
  }
  // All borders in one stroke: a frame of the turning globe costs one outline pass, not 177.
  ctx.beginPath();
  for (const s of o.shapes) path(s.feature);
  ctx.strokeStyle = '#0b0b0c';
  ctx.lineWidth = 0.5;
  ctx.stroke();
  if (selected) {
    ctx.beginPath();
    path(selected.feature);
    ctx.strokeStyle = '#e0cfae';
    ctx.lineWidth = 1.4;
    ctx.stroke();
  }
  if (o.globe) {
    const glow = ctx.createRadialGradient(310, 310, 280, 310, 310, 310);
    glow.addColorStop(0, 'rgba(201,180,143,0)');
    glow.addColorStop(1, 'rgba(201,180,143,0.14)');
    ctx.beginPath();
    path(sphere);
    ctx.fillStyle = glow;
    ctx.fill();
  }
}

/** The country under a canvas point, if any. */
export function countryAt(projection: GeoProjection, shapes: readonly CountryShape[], x: number, y: number): CountryShape | undefined {
  const lonLat = projection.invert?.([x, y]);
  if (!lonLat || !Number.isFinite(lonLat[0])) return undefined;
  // On the globe a point on the far side inverts too; it is visible only within 90° of the centre.
  const rotate = projection.rotate();
  const centre: [number, number] = [-rotate[0], -rotate[1]];
  if (projection.clipAngle() && geoDistanceDeg(centre, lonLat) > 90) return undefined;
  return shapes.find((s) => geoContains(s.feature, lonLat));
}

function geoDistanceDeg(a: readonly [number, number], b: readonly [number, number]): number {
  const r = Math.PI / 180;
  const c = Math.sin(a[1] * r) * Math.sin(b[1] * r) + Math.cos(a[1] * r) * Math.cos(b[1] * r) * Math.cos((a[0] - b[0]) * r);
  return Math.acos(Math.min(1, Math.max(-1, c))) / r;
}
