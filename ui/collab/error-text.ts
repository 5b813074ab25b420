/** The message of a failure as the user sees it. */
export const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));
