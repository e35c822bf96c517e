// A link typed into the link box: an address naming no scheme is taken as https.
const SCHEME = /^[a-z][a-z0-9+.-]*:(?!\d)/i;

export function withScheme(text: string): string {
  const address = text.trim();
  return SCHEME.test(address) ? address : `https://${address}`;
}
