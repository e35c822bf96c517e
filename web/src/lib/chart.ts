// Layout rules of the column chart that do not need a drawing.

/**
 * Which x-axis labels to draw: the first and the last always, and between them only those at
 * least `gap` pixels from the label kept before and from the last one.
 */
export function keptLabels(count: number, width: number, gap = 24): boolean[] {
  if (count <= 0) return [];
  const step = count > 1 ? width / (count - 1) : 0;
  const kept = new Array<boolean>(count).fill(false);
  kept[0] = true;
  kept[count - 1] = true;
  let last = 0;
  const end = (count - 1) * step;
  for (let i = 1; i < count - 1; i++) {
    const at = i * step;
    if (at - last >= gap && end - at >= gap) {
      kept[i] = true;
      last = at;
    }
  }
  return kept;
}

/** Values of series drawn below the zero line go negative; the scale grows to include a limit. */
export function chartRows<K extends string>(
  labels: string[],
  series: { key: K; values: number[]; below?: boolean }[],
): Record<string, number | string>[] {
  return labels.map((label, i) => {
    const row: Record<string, number | string> = { label };
    for (const s of series) row[s.key] = (s.below ? -1 : 1) * (s.values[i] ?? 0);
    return row;
  });
}
