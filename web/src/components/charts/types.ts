// The props of the charts, apart from their drawings, so that a view names them without loading
// the charting library before it draws one.

export type Format = (n: number) => string;

export type Slice = { name: string; colour: string; value: number; detail?: string };

/** A ring of slices with a figure in the middle; a single neutral ring when every value is 0. */
export type RingProps = { label: string; slices: Slice[]; figure: string; caption: string; format?: Format };

export type FlowNode = { name: string; colour: string };
export type FlowLink = { source: number; target: number; value: number };

/** Columns of nodes headed by `stages`, bands between them as wide as their values. */
export type FlowProps = { label: string; stages: string[]; nodes: FlowNode[]; links: FlowLink[]; format?: Format };

export type RadarProps = { label: string; axes: { name: string; value: number }[]; colour?: string; format?: Format };

export type Line = { key: string; name: string; colour: string; values: number[]; look: "area" | "line" };

/** Areas and lines over labels, 12 rem high. */
export type SeriesProps = { label: string; labels: string[]; series: Line[]; format?: Format };
