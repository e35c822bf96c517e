import { Field } from "../../components/fields";

export const NEW_PASSWORD_MIN = 12;

/** A password being chosen, here and in the account settings: the note names the minimum. */
export function NewPasswordField({ label, value, onChange }: { label: string; value: string; onChange: (value: string) => void }) {
  return (
    <Field
      label={label}
      type="password"
      autoComplete="new-password"
      required
      minLength={NEW_PASSWORD_MIN}
      note={`At least ${NEW_PASSWORD_MIN} characters.`}
      value={value}
      onChange={onChange}
    />
  );
}
