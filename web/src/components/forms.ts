import { useCallback, useState } from "react";

/**
 * The fields of an add form whose row shows at once: emptied as it is sent, and given back when
 * the add was refused, unless something was typed meanwhile.
 */
export function useAddForm<F extends Record<string, string>>(empty: F) {
  const [values, setValues] = useState<F>(empty);
  const set = useCallback((key: keyof F) => (value: string) => setValues((now) => ({ ...now, [key]: value })), []);
  const send = async (add: (typed: F) => Promise<boolean>) => {
    const typed = values;
    setValues(empty);
    if (!(await add(typed))) setValues((now) => (Object.values(now).every((value) => value === "") ? typed : now));
  };
  return { values, set, send };
}
