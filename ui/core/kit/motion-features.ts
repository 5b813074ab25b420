// The animation engine behind the interface's `m` components, loaded after the first paint.
export { domAnimation as default } from 'motion/react';
