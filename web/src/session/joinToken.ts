// Join tokens: three groups of four characters from an alphabet without I, L, O,
// 0 and 1, drawn from the cryptographic random source.

export const TOKEN_ALPHABET = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";

export function generateJoinToken(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(12));
  let token = "";
  bytes.forEach((byte, i) => {
    if (i === 4 || i === 8) token += "-";
    token += TOKEN_ALPHABET[byte % TOKEN_ALPHABET.length];
  });
  return token;
}
