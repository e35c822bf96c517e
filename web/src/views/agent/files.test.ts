import { describe, expect, it } from "vitest";
import { base64Of, filesToSend, takeFiles, TOO_MANY, tooLarge, type HeldFile } from "./files";

const file = (name: string, size = 10) => ({ name, size });
const names = (n: number, from = 0) => Array.from({ length: n }, (_, i) => file(`f${from + i}.txt`));

describe("the files a message carries", () => {
  it.each([
    { case: "12 chosen at once", held: 0, chosen: names(12), taken: 10, refusals: [TOO_MANY] },
    { case: "6 beside 4 held", held: 4, chosen: names(6), taken: 6, refusals: [] },
    { case: "7 beside 4 held", held: 4, chosen: names(7), taken: 6, refusals: [TOO_MANY] },
    { case: "any beside 10 held", held: 10, chosen: names(1), taken: 0, refusals: [TOO_MANY] },
    { case: "exactly 10 MB", held: 0, chosen: [file("big.bin", 10_485_760)], taken: 1, refusals: [] },
    { case: "one byte over 10 MB", held: 0, chosen: [file("big.bin", 10_485_761)], taken: 0, refusals: [tooLarge("big.bin")] },
    {
      case: "large ones do not count against the ten",
      held: 0,
      chosen: [file("a.bin", 10_485_761), ...names(10)],
      taken: 10,
      refusals: ["a.bin is over 10 MB: only smaller files go with a message."],
    },
  ])("takes $taken of $case", ({ held, chosen, taken, refusals }) => {
    const result = takeFiles(held, chosen);
    expect(result.taken).toHaveLength(taken);
    expect(result.refusals).toEqual(refusals);
  });

  it.each([0, 1, 2, 3, 32_767, 32_768, 32_769, 65_536 + 5])("encodes %i bytes as standard Base64", (size) => {
    const bytes = Uint8Array.from({ length: size }, (_, i) => (i * 7 + 3) % 256);
    expect(base64Of(bytes)).toBe(Buffer.from(bytes).toString("base64"));
  });

  it("sends only files whose chip is still in the text, numbered from 0 in the order of their first chip", () => {
    const held: HeldFile[] = [
      { id: "u-a", name: "a.txt", mediaType: "text/plain", data: "YQ==" },
      { id: "u-b", name: "b.png", mediaType: "image/png", data: "Yg==" },
      { id: "u-c", name: "c.pdf", mediaType: null, data: "Yw==" },
    ];
    const sent = filesToSend("see @[c.pdf](file:u-c) then @[a.txt](file:u-a) and @[c.pdf](file:u-c) @[Ada](lead:l1)", held);
    expect(sent.text).toBe("see @[c.pdf](file:0) then @[a.txt](file:1) and @[c.pdf](file:0) @[Ada](lead:l1)");
    expect(sent.files).toEqual([
      { name: "c.pdf", mediaType: "application/octet-stream", data: "Yw==" },
      { name: "a.txt", mediaType: "text/plain", data: "YQ==" },
    ]);
  });
});
