import type { CSSProperties } from "react";
import type { Token } from "./highlight";

/**
 * A coloured line: each piece carries both themes' colours, so switching the theme recolours it
 * through the style sheet without colouring the text again.
 */
export function CodeTokens({ tokens }: { tokens: readonly Token[] }) {
  return (
    <>
      {tokens.map((token, at) =>
        token.light === null && token.dark === null ? (
          token.text
        ) : (
          <span key={at} className="code-token" style={{ "--token-light": token.light ?? undefined, "--token-dark": token.dark ?? undefined } as CSSProperties}>
            {token.text}
          </span>
        ),
      )}
    </>
  );
}
