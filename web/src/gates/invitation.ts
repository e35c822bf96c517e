import type { Invited } from "../ipc/generated";
import { NEW_PASSWORD_MIN } from "../domains/account/password";

export const CODE_LENGTH = 5;
export const ORG_NAME_MAX = 100;

export function isInvitationCode(typed: string): boolean {
  return /^\d{5}$/.test(typed.trim());
}

const ROLE_LABEL = { admin: "Admin", member: "Member" } as const;

export function acceptSentence(invitation: Invited): string {
  const { org, role, hasAccount } = invitation;
  if (!org) return hasAccount ? "You already have an account: sign in to it." : "Create your Quorvel account. You'll name your org next.";
  const asRole = role ? ` as ${ROLE_LABEL[role].toLowerCase()}` : "";
  return hasAccount ? `Sign in to your account to join ${org.name}${asRole}.` : `You're invited to join ${org.name}${asRole}.`;
}

export function acceptButton(invitation: Invited): string {
  if (!invitation.hasAccount) return "Create account";
  return invitation.org ? "Sign in and join" : "Sign in";
}

export function canAccept(invitation: Invited, password: string): boolean {
  return invitation.hasAccount ? password.length > 0 : password.length >= NEW_PASSWORD_MIN;
}
