export const PRODUCT = "Quorvel";
