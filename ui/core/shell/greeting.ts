/** The start page's greeting by the local hour. */
export function greeting(hour: number): string {
  return hour < 11 ? 'Guten Morgen' : hour < 18 ? 'Guten Tag' : 'Guten Abend';
}
